#pragma once

#include <cmath>
#include <cstdint>

#include "pc/cycles.h"

namespace host {

// Maps the emulated CPU's cycles to the frames of a stream at a fixed rate:
// frame f covers the cycles from f * clock / rate on. The clock counts in
// millihertz, so that the mapping is exact integer arithmetic, cheap enough
// for every sample and exact however long a run lasts.
class FrameClock {
 public:
  FrameClock(int rate_hz, double clock_hz)
      : rate_hz_(rate_hz),
        frames_per_s_(static_cast<std::uint64_t>(rate_hz) * per_hz),
        cycles_per_s_(static_cast<std::uint64_t>(std::llround(clock_hz * per_hz))) {}

  std::uint64_t frame_at(pc::Cycles at) const {
    return static_cast<std::uint64_t>(Wide{at} * frames_per_s_ / cycles_per_s_);
  }
  // The first cycle of frame `f`: a stream that knows it can compare
  // cycles against this, with no arithmetic per sample.
  pc::Cycles first_cycle_of(std::uint64_t f) const {
    return static_cast<pc::Cycles>((Wide{f} * cycles_per_s_ + frames_per_s_ - 1) / frames_per_s_);
  }
  int rate_hz() const { return rate_hz_; }

 private:
  __extension__ using Wide = unsigned __int128;
  static constexpr std::uint64_t per_hz = 1000;

  int rate_hz_;
  std::uint64_t frames_per_s_;  // both scaled by per_hz
  std::uint64_t cycles_per_s_;
};

}  // namespace host
