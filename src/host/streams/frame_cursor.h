#pragma once

#include <cstdint>

#include "pc/cycles.h"
#include "pc/frame_clock.h"

namespace host {

// The frame of each cycle, for cycles that mostly come in time order, as a
// converter's reads do: within the frame or on to the next costs no
// division, and any other cycle is sought.
class FrameCursor {
 public:
  FrameCursor(int rate_hz, double clock_hz) : clock_(rate_hz, clock_hz), next_(clock_, 1) {}
  // The walk points at the clock.
  FrameCursor(const FrameCursor&) = delete;
  FrameCursor& operator=(const FrameCursor&) = delete;

  std::uint64_t frame_at(pc::Cycles at) {
    if (at < first_ || at >= next_first_) move_to(at);
    return next_.frame() - 1;
  }

 private:
  void move_to(pc::Cycles at);

  pc::FrameClock clock_;
  pc::FrameClock::Walk next_;                    // the frame after the latest one
  pc::Cycles first_ = 0;                         // the latest frame's first cycle
  pc::Cycles next_first_ = next_.first_cycle();  // and the next one's
};

}  // namespace host
