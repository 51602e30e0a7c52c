/*
 * Assembles the timer's divisor from two byte writes and combines it with the gate port to tell
 * the sink when a tone starts, changes or stops. Both kinds of write end in update(), which
 * compares against the previous sounding state.
 */
#include "pc/speaker.h"

namespace pc {

void Speaker::attach_to(IoBus& bus) {
  for (std::uint16_t port : {timer_data_port, timer_control_port, gate_port})
    bus.attach(port, *this);
}

std::uint8_t Speaker::read(std::uint16_t port) {
  return port == gate_port ? gate_ : 0xFF;
}

void Speaker::write(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case timer_control_port:
      // Only channel 2 with low-then-high byte access matters to the speaker.
      if ((value & 0xF0) == 0xB0) expect_high_byte_ = false;
      break;
    case timer_data_port:
      if (expect_high_byte_)
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | value << 8);
      else
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
      expect_high_byte_ = !expect_high_byte_;
      update();
      break;
    case gate_port:
      gate_ = value;
      update();
      break;
    default:
      break;
  }
}

void Speaker::update() {
  bool now_sounding = sounding();
  if (sink_ != nullptr) {
    // While sounding, a half-written divisor is not announced: after 0xA9 nothing changes, then
    // 0x04 completes 0x04A9, or 1193, giving about 1000 Hz.
    if (now_sounding && (!was_sounding_ || !expect_high_byte_))
      sink_->tone(frequency_hz(), clock_.now());
    else if (!now_sounding && was_sounding_)
      sink_->silence(clock_.now());
  }
  was_sounding_ = now_sounding;
}

}  // namespace pc
