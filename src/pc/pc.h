#pragma once

#include <atomic>
#include <cstdint>

#include "pc/activity.h"
#include "pc/bios.h"
#include "pc/bios_data_area.h"
#include "pc/clock.h"
#include "pc/converter_card.h"
#include "pc/disk_files.h"
#include "pc/dos.h"
#include "pc/interrupt_controller.h"
#include "pc/io_bus.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/status_notes.h"
#include "pc/timing.h"
#include "pc/video.h"

namespace pc {

// The hosts that back the PC's parts; a part with none is silent or absent.
struct Hosts {
  KeySource* keys = nullptr;
  AnalogInput* input = nullptr;
  AnalogOutput* output = nullptr;
  ScreenSink* screen = nullptr;
  SpeakerSink* speaker = nullptr;
  DiskFiles* files = nullptr;
  ActivityWatcher* activity = nullptr;
  WallClock* wall = nullptr;  // realtime's clock; the computer's when none
};

struct PcConfig {
  double clock_hz = timing::default_clock_hz;
  Speed speed = Speed::max;
  const BreakRequest* breaks = nullptr;
  BreakRequest* stops = nullptr;  // a host's way to stop a command (see Clock)
};

// The emulated PC the program runs on: CPU flags and cycles, memory the
// program touches directly, I/O ports with their devices, BIOS and DOS.
class Pc {
 public:
  Pc(const PcConfig& config, const Hosts& hosts);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // The processor.
  void cli();
  void sti();
  bool interrupts_enabled() const { return interrupt_flag_; }
  void idle(Cycles steps) { clock.advance(steps * timing::idle_step); }
  std::uint8_t in(std::uint16_t port);
  void out(std::uint16_t port, std::uint8_t value);
  // Memory the program reads and writes directly: the BIOS data area and
  // the video memory at segment 0xB800. Anything else reads 0xFF.
  std::uint8_t read_byte(std::uint16_t segment, std::uint16_t offset);
  void write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

  // The keyboard interrupt, taken wherever the real one could have been.
  void service_keyboard() {
    keyboard.service(interrupt_flag_ && pic.line_open(InterruptController::keyboard_line));
  }

  // The program polls an input that holds its value for good, so nothing
  // but a break ends its wait. In realtime the time passes asleep (keys
  // still arrive); at max speed the run ends here (MachineStop input_ended).
  [[noreturn]] void wait_forever();

  // The interrupt flag and mask set at once, with no cycles spent: only for
  // putting back what a stopped command left (StoppableCommand).
  void settle(bool interrupts_enabled, std::uint8_t mask) {
    interrupt_flag_ = interrupts_enabled;
    pic.write(InterruptController::mask_port, mask);
  }

  Clock clock;
  BiosDataArea bda;
  IoBus bus;
  InterruptController pic;
  Speaker speaker;
  Keyboard keyboard;
  Video video;
  ConverterCard card;
  Bios bios;
  Dos dos;
  ActivityRecord activity;
  StatusNotes notes;

 private:
  bool interrupt_flag_ = true;
};

}  // namespace pc
