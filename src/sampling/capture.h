#pragma once

#include "core/program.h"

namespace sampling {

// One capture: BUFSIZE samples (0 meaning 65,536), each made by `take`,
// stored from address 0 in the play direction, with interrupts disabled
// throughout; a sample every `period` cycles.
template <typename Take>
void capture_walk(core::Program& p, pc::Cycles period, Take take) {
  core::SharedState& s = p.state;
  const std::uint16_t step = s.step();
  std::uint16_t count = s.BUFSIZE;
  std::uint16_t address = 0;
  p.pc.cli();
  pc::AnnouncedActivity announced(p.pc.activity, {pc::Activity::Kind::recording, p.pc.clock.now(),
                                                  period, pc::full_count(count)});
  do {
    s.BUFFER[address] = take();
    address = static_cast<std::uint16_t>(address + step);
    p.pc.clock.advance(pc::timing::sample_loop);
  } while (--count != 0);
  p.pc.sti();
}

// The capture of READ and of word capture: DELAY, then a read of the
// selected A/D channel, per sample.
void capture_samples(core::Program& p);

}  // namespace sampling
