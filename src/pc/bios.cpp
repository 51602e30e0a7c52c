/*
 * Waits for keys and sounds the bell through the emulated keyboard and timer ports, with a scope
 * guard that keeps the caller's interrupt flag.
 */
#include "pc/bios.h"

#include "pc/pc.h"

namespace pc {

namespace {
constexpr std::uint16_t bell_divisor = 1331;  // about 896 Hz
constexpr double bell_seconds = 0.125;
}  // namespace

ServiceCall::ServiceCall(Pc& pc) : pc_(pc), interrupts_were_enabled_(pc.interrupts_enabled()) {
  pc_.clock.advance(timing::service_call);
  pc_.sti();
}

// A nested call finds interrupts already on, so only the outermost one can turn them off.
ServiceCall::~ServiceCall() {
  if (!interrupts_were_enabled_) pc_.cli();
}

Key Bios::read_key() {
  ServiceCall call(pc_);
  for (;;) {
    pc_.service_keyboard();
    if (!pc_.keyboard.buffer_empty()) return pc_.keyboard.take();
    pc_.video.present_now();
    pc_.keyboard.wait_for_arrival();
  }
}

void Bios::bell() {
  pc_.out(Speaker::timer_control_port, 0xB6);
  // The timer takes the low byte first: 1331 is 0x0533, so 0x33, then 0x05.
  pc_.out(Speaker::timer_data_port, bell_divisor & 0xFF);
  pc_.out(Speaker::timer_data_port, bell_divisor >> 8);
  std::uint8_t gate = pc_.in(Speaker::gate_port);
  pc_.out(Speaker::gate_port, gate | 0x03);
  pc_.clock.advance(pc_.clock.cycles_at(bell_seconds));
  pc_.out(Speaker::gate_port, gate & ~0x03);
}

}  // namespace pc
