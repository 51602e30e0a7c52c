#pragma once

#include <cstdint>

#include "pc/cycles.h"

namespace host {

// Maps the emulated CPU's cycles to the frames of a stream at a fixed rate:
// frame f covers the cycles from f * clock / rate on.
class FrameClock {
 public:
  FrameClock(int rate_hz, double clock_hz) : rate_hz_(rate_hz), clock_hz_(clock_hz) {}

  // Multiplying first in long double keeps exact multiples exact.
  std::uint64_t frame_at(pc::Cycles at) const {
    return static_cast<std::uint64_t>(static_cast<long double>(at) * rate_hz_ / clock_hz_);
  }
  // The first cycle of frame `f`: a stream that knows it can compare
  // cycles against this, with no arithmetic per sample.
  pc::Cycles first_cycle_of(std::uint64_t f) const {
    auto c = static_cast<pc::Cycles>(static_cast<long double>(f) * clock_hz_ / rate_hz_);
    while (c > 0 && frame_at(c - 1) >= f) --c;
    while (frame_at(c) < f) ++c;
    return c;
  }
  int rate_hz() const { return rate_hz_; }

 private:
  int rate_hz_;
  long double clock_hz_;
};

}  // namespace host
