#include "sampling/playback.h"

#include "console/console.h"
#include "sampling/delay.h"
#include "sampling/messages.h"
#include "sampling/sample_periods.h"

namespace sampling {

using pc::ConverterCard;

namespace {
// One walk in the play direction: per sample, fetch and step, the pause
// that comes before the write, the write, the pause that follows it; a
// sample every `period` cycles.
template <typename PauseBefore, typename PauseAfter>
void play_walk(core::Program& p, std::uint16_t address, std::uint16_t count, pc::Cycles period,
               PauseBefore pause_before, PauseAfter pause_after) {
  core::SharedState& s = p.state;
  const std::uint16_t step = s.step();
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

// One pass over the segment window, after its message.
template <typename PauseBefore, typename PauseAfter>
void play_window(core::Program& p, pc::Cycles period, PauseBefore pause_before,
                 PauseAfter pause_after) {
  console::CLR_SCRN(p.pc);
  console::LOCATE(p.pc, 0x0000);
  console::print(p.pc, MSG7);
  play_walk(p, p.state.START_ADDR, p.state.window_length(), period, pause_before, pause_after);
}

// DUMP's pace: the delay loop and two idle steps before each write.
auto dump_pause(core::Program& p) {
  return [&p] {
    DELAY(p);
    p.pc.idle(2);
  };
}
}  // namespace

void DUMP(core::Program& p) {
  play_window(p, dump_period(p.state.RATE), dump_pause(p), [] {});
}

void play_block(core::Program& p) {
  play_walk(p, 0, p.state.BUFSIZE, dump_period(p.state.RATE), dump_pause(p), [] {});
}

pc::Cycles play_block_cycles(const core::SharedState& s) {
  return pc::full_count(s.BUFSIZE) * dump_period(s.RATE);
}

// No delay loop: the pause follows the write.
void FAST_DUMP(core::Program& p) {
  play_window(
      p, fast_dump_period, [] {}, [&p] { p.pc.idle(26); });
}

}  // namespace sampling
