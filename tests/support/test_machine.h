#pragma once

// A whole program on an emulated PC at max speed, with keys from a key
// script and the converter card's signals under the test's control.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "host/keys/key_script.h"
#include "pc/machine_stop.h"
#include "pc/pc.h"

namespace testing_support {

// Every D/A write with its cycle.
struct DaWrite {
  std::uint8_t value;
  pc::Cycles at;
  bool operator==(const DaWrite&) const = default;
};

class RecordingOutput : public pc::AnalogOutput {
 public:
  void write(std::uint8_t value, pc::Cycles at) override {
    writes.push_back({value, at});
    if (on_write) on_write();
  }
  std::vector<DaWrite> writes;
  std::function<void()> on_write;  // a look at the machine at each write
};

// Every value written to one I/O port, passed on to the device behind it.
class PortSpy : public pc::PortDevice {
 public:
  PortSpy(pc::IoBus& bus, std::uint16_t port, pc::PortDevice& device) : device_(device) {
    bus.attach(port, *this);
  }
  std::uint8_t read(std::uint16_t port) override { return device_.read(port); }
  void write(std::uint16_t port, std::uint8_t value) override {
    written.push_back(value);
    device_.write(port, value);
  }
  std::vector<std::uint8_t> written;

 private:
  pc::PortDevice& device_;
};

// Each A/D read, answered by a function of the channel and the cycle.
class ScriptedInput : public pc::AnalogInput {
 public:
  std::function<std::uint8_t(pc::InputChannel, pc::Cycles)> signal =
      [](pc::InputChannel, pc::Cycles) { return std::uint8_t{128}; };
  std::uint8_t sample(pc::InputChannel channel, pc::Cycles at) override {
    reads.push_back(at);
    return at >= ends_at ? 128 : signal(channel, at);
  }
  std::optional<std::uint8_t> held_from(pc::InputChannel, pc::Cycles at) const override {
    if (at >= ends_at) return std::uint8_t{128};
    return std::nullopt;
  }
  std::vector<pc::Cycles> reads;
  // From this cycle on the input is silent for good, as a file that has ended.
  pc::Cycles ends_at = ~pc::Cycles{0};
};

// Counts the speaker's tones.
class CountingSpeaker : public pc::SpeakerSink {
 public:
  void tone(double frequency_hz, pc::Cycles) override { tones.push_back(frequency_hz); }
  void silence(pc::Cycles) override {}
  std::vector<double> tones;
};

// Real hosts for the parts a test wants them on; the rest get the doubles.
struct MachineHosts {
  double clock_hz = pc::timing::default_clock_hz;
  pc::Speed speed = pc::Speed::max;
  pc::AnalogInput* input = nullptr;
  pc::AnalogOutput* output = nullptr;
  pc::SpeakerSink* speaker = nullptr;
  pc::DiskFiles* files = nullptr;
  pc::WallClock* wall = nullptr;  // realtime's clock; the computer's when none
  pc::ScreenSink* screen = nullptr;
  const pc::BreakRequest* breaks = nullptr;  // a signal's break, when a test asks for one
};

class TestMachine {
 public:
  explicit TestMachine(const std::string& key_script = "");
  TestMachine(const std::string& key_script, const MachineHosts& real);

  // Runs START until the program stops; returns why.
  pc::MachineStop run();
  // Runs `routine` on the program until it returns or the program stops.
  std::optional<pc::MachineStop> call(const std::function<void(core::Program&)>& routine);

  pc::VideoSnapshot screen() const { return pc->video.snapshot(); }
  // The characters of a text row, as CP437 bytes.
  std::string row_text(int row) const;
  std::uint8_t attribute(int row, int column) const { return screen().attribute(row, column); }

  pc::BreakRequest stop_request;  // where a test asks to stop the running command
  ScriptedInput input;
  RecordingOutput output;
  CountingSpeaker speaker;
  std::unique_ptr<host::ScriptedKeySource> keys;
  std::unique_ptr<pc::Pc> pc;
  std::unique_ptr<core::Program> program;
};

}  // namespace testing_support
