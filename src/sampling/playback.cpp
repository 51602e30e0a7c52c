#include "sampling/playback.h"

#include "console/console.h"
#include "sampling/delay.h"
#include "sampling/messages.h"

namespace sampling {

using pc::ConverterCard;

namespace {
void announce(core::Program& p) {
  console::CLR_SCRN(p.pc);
  console::LOCATE(p.pc, 0x0000);
  console::print(p.pc, MSG7);
}
}  // namespace

void DUMP(core::Program& p) {
  core::SharedState& s = p.state;
  announce(p);
  const std::uint16_t step = s.step();
  std::uint16_t count = s.window_length();
  std::uint16_t address = s.START_ADDR;
  p.pc.cli();
  do {
    std::uint8_t sample = s.BUFFER[address];
    address = static_cast<std::uint16_t>(address + step);
    p.pc.clock.advance(pc::timing::sample_loop);
    DELAY(p);
    p.pc.idle(2);
    p.pc.out(ConverterCard::da_data_port, sample);
  } while (--count != 0);
  p.pc.sti();
}

void FAST_DUMP(core::Program& p) {
  core::SharedState& s = p.state;
  announce(p);
  const std::uint16_t step = s.step();
  std::uint16_t count = s.window_length();
  std::uint16_t address = s.START_ADDR;
  p.pc.cli();
  do {
    std::uint8_t sample = s.BUFFER[address];
    address = static_cast<std::uint16_t>(address + step);
    p.pc.clock.advance(pc::timing::sample_loop);
    p.pc.out(ConverterCard::da_data_port, sample);
    p.pc.idle(26);
  } while (--count != 0);
  p.pc.sti();
}

}  // namespace sampling
