#include "words/get_word.h"

#include "console/console.h"
#include "sampling/capture.h"
#include "words/messages.h"

namespace words {

namespace {
constexpr std::uint16_t start_count = 90;

// Reads the converter back to back, storing nothing, until `start_count`
// readings in a row lie outside the quiet band. Interrupts stay enabled, so
// the keyboard interrupt is taken meanwhile: here once per emulated
// millisecond, between runs of readings. A host may show the wait with
// the latest reading as the input level.
void wait_for_word(pc::Pc& pc) {
  const pc::Cycles readings_per_ms = pc.clock.cycles_at(0.001) / pc::timing::port_access + 1;
  pc::AnnouncedActivity announced(pc.activity,
                                  {pc::Activity::Kind::waiting_for_word, pc.clock.now(), 0, 0});
  std::uint16_t counter = start_count;
  for (;;) {
    pc.service_keyboard();
    if (std::optional<std::uint8_t> held = pc.card.held_input(); held && in_quiet_band(*held))
      pc.wait_forever();
    for (pc::Cycles n = readings_per_ms; n != 0; --n) {
      if (in_quiet_band(pc.in(pc::ConverterCard::ad_data_port)))
        counter = start_count;
      else if (--counter == 0)
        return;
    }
  }
}
}  // namespace

void GET_WORD(core::Program& p) {
  console::LOCATE(p.pc, 0x0000);
  console::print(p.pc, MSG9);
  p.pc.out(pc::ConverterCard::channel_select_port, static_cast<std::uint8_t>(p.state.AD_CHAN));
  wait_for_word(p.pc);
  console::LOCATE(p.pc, 0x0200);
  console::print(p.pc, MSG5);
  p.state.direction = core::Direction::forward;
  sampling::capture_samples(p);
}

}  // namespace words
