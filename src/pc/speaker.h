#pragma once

#include <cstdint>

#include "pc/clock.h"
#include "pc/io_bus.h"

namespace pc {

// What the speaker sounds like, as a host plays it. Program thread only.
class SpeakerSink {
 public:
  virtual ~SpeakerSink() = default;
  virtual void tone(double frequency_hz, Cycles at) = 0;
  virtual void silence(Cycles at) = 0;
  // Emulated time has reached `now`: a streaming host renders up to there.
  virtual void advance_to(Cycles now) { (void)now; }
};

// Timer channel 2 (ports 42h, 43h) and the speaker gate (port 61h).
class Speaker : public PortDevice {
 public:
  static constexpr std::uint16_t timer_data_port = 0x42;
  static constexpr std::uint16_t timer_control_port = 0x43;
  static constexpr std::uint16_t gate_port = 0x61;
  static constexpr double timer_input_hz = 1'193'182.0;

  explicit Speaker(const Clock& clock) : clock_(clock) {}
  void attach_to(IoBus& bus);
  void set_sink(SpeakerSink* sink) { sink_ = sink; }

  std::uint8_t read(std::uint16_t port) override;
  void write(std::uint16_t port, std::uint8_t value) override;

  // The clock tick: the sink renders up to now.
  void tick() {
    if (sink_ != nullptr) sink_->advance_to(clock_.now());
  }

  bool sounding() const { return (gate_ & 0x03) == 0x03; }
  double frequency_hz() const { return timer_input_hz / (divisor_ == 0 ? 65536.0 : divisor_); }

 private:
  void update();

  const Clock& clock_;
  SpeakerSink* sink_ = nullptr;
  std::uint16_t divisor_ = 0;
  bool expect_high_byte_ = false;
  std::uint8_t gate_ = 0;
  bool was_sounding_ = false;
};

}  // namespace pc
