#pragma once

// What a sound device should play for a run's D/A writes.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pc/cycles.h"

namespace testing_support {

struct TimedValue {
  pc::Cycles at;
  std::uint8_t value;
};

// The held value at each frame up to the frame of the last write, through
// the output's DC blocker.
std::vector<std::int16_t> expected_stream(const std::vector<TimedValue>& writes, double clock_hz,
                                          int rate_hz);

// How `played` differs from `expected`, both counted from their first
// sound: every frame of `expected` must be there, in its place, within
// `tolerance` steps.
struct StreamDifference {
  std::size_t frames = 0;  // frames missing or different
  std::size_t first = 0;   // the first of them
  bool operator==(const StreamDifference&) const = default;
};
StreamDifference compare_streams(const std::vector<std::int16_t>& played,
                                 const std::vector<std::int16_t>& expected, int tolerance = 0);
std::ostream& operator<<(std::ostream& out, const StreamDifference& d);

// A file of native 16-bit frames, as SDL's disk driver writes them.
std::vector<std::int16_t> read_s16_frames(const std::string& path);

}  // namespace testing_support
