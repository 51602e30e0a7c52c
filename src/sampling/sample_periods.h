#pragma once

// The sample period of every recording and playback loop, in CPU cycles,
// as the cost table makes it. The README's rate table is computed from these.

#include <cstdint>

#include "pc/cycles.h"
#include "pc/timing.h"

namespace sampling {

inline constexpr pc::Cycles delay_cycles(std::uint16_t rate) {
  return pc::timing::delay_call + pc::full_count(rate) * pc::timing::delay_iteration;
}

// READ: DELAY, read port 0x30C, store and step.
inline constexpr pc::Cycles read_period(std::uint16_t rate) {
  return delay_cycles(rate) + pc::timing::port_access + pc::timing::sample_loop;
}

// DUMP: fetch and step, DELAY, 2 idle steps, write port 0x310.
inline constexpr pc::Cycles dump_period(std::uint16_t rate) {
  return pc::timing::sample_loop + delay_cycles(rate) + 2 * pc::timing::idle_step +
         pc::timing::port_access;
}

// FAST_DUMP: fetch and step, write port 0x310, 26 idle steps.
inline constexpr pc::Cycles fast_dump_period =
    pc::timing::sample_loop + pc::timing::port_access + 26 * pc::timing::idle_step;

// FAST_READ: two writes to port 0x317, 27 idle steps, read port 0x31C, store and step.
inline constexpr pc::Cycles fast_read_period =
    3 * pc::timing::port_access + 27 * pc::timing::idle_step + pc::timing::sample_loop;

// DUMP_CONT's own wait, not DELAY: RATE - 2 iterations taken at 16 bits,
// so RATE 2 counts down through 65,536, RATE 1 and 0 through 65,535 and 65,534.
inline constexpr pc::Cycles replay_wait_cycles(std::uint16_t rate) {
  return pc::full_count(static_cast<std::uint16_t>(rate - 2)) * pc::timing::delay_iteration;
}

// DUMP_CONT: fetch and step, write port 0x310, its own wait, the key test
// (CLI, the two pointer bytes of the BIOS data area, STI).
inline constexpr pc::Cycles replay_period(std::uint16_t rate) {
  return pc::timing::sample_loop + pc::timing::port_access + replay_wait_cycles(rate) +
         2 * pc::timing::flag_change + 2 * pc::timing::memory_access;
}

// The menu calls FAST_DUMP "40khz Playback": hold it to that at the default clock.
static_assert(pc::timing::default_clock_hz / fast_dump_period > 40'000 * 0.98 &&
                  pc::timing::default_clock_hz / fast_dump_period < 40'000 * 1.02,
              "FAST_DUMP must play within 2% of 40 kHz");

}  // namespace sampling
