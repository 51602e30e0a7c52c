#include "sampling/playback.h"

#include "console/console.h"
#include "sampling/delay.h"
#include "sampling/messages.h"
#include "sampling/sample_periods.h"

namespace sampling {

using pc::ConverterCard;

namespace {
// One pass over the segment window: per sample, fetch and step, the pause
// that comes before the write, the write, the pause that follows it; a
// sample every `period` cycles.
template <typename PauseBefore, typename PauseAfter>
void play_window(core::Program& p, pc::Cycles period, PauseBefore pause_before,
                 PauseAfter pause_after) {
  core::SharedState& s = p.state;
  console::CLR_SCRN(p.pc);
  console::LOCATE(p.pc, 0x0000);
  console::print(p.pc, MSG7);
  const std::uint16_t step = s.step();
  std::uint16_t count = s.window_length();
  std::uint16_t address = s.START_ADDR;
  p.pc.cli();
  pc::AnnouncedActivity announced(p.pc.activity, {pc::Activity::Kind::playing, p.pc.clock.now(),
                                                  period, pc::full_count(count)});
  do {
    std::uint8_t sample = s.BUFFER[address];
    address = static_cast<std::uint16_t>(address + step);
    p.pc.clock.advance(pc::timing::sample_loop);
    pause_before();
    p.pc.out(ConverterCard::da_data_port, sample);
    pause_after();
  } while (--count != 0);
  p.pc.sti();
}
}  // namespace

void DUMP(core::Program& p) {
  play_window(
      p, dump_period(p.state.RATE),
      [&p] {
        DELAY(p);
        p.pc.idle(2);
      },
      [] {});
}

// No delay loop: the pause follows the write.
void FAST_DUMP(core::Program& p) {
  play_window(
      p, fast_dump_period, [] {}, [&p] { p.pc.idle(26); });
}

}  // namespace sampling
