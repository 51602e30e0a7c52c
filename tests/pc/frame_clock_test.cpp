#include "pc/frame_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

namespace {

// Each frame begins at the first cycle that maps to it, at the default
// clock, odd ones, both ends of the clock's range and deep into a long
// run, where rounding would first show; and walking there frame by frame
// finds the same cycles.
TEST(FrameClockTest, EachFrameBeginsAtTheFirstCycleThatMapsToIt) {
  struct Case {
    int rate_hz;
    double clock_hz;
  };
  for (Case c : {Case{48000, 4'772'727.0}, Case{44100, 4'772'727.273}, Case{48000, 500'000.0},
                 Case{8000, 1e9}, Case{22050, 3'579'545.454}}) {
    const pc::FrameClock clock(c.rate_hz, c.clock_hz);
    for (std::uint64_t f : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{47'999},
                            std::uint64_t{1} << 32, std::uint64_t{1} << 40}) {
      SCOPED_TRACE(testing::Message() << c.rate_hz << " Hz at " << c.clock_hz << ", frame " << f);
      const pc::Cycles first = pc::FrameClock::Walk(clock, f).first_cycle();
      EXPECT_EQ(clock.frame_at(first), f);
      EXPECT_EQ(clock.frame_at(first - 1), f - 1);
    }
    // Walked a frame at a time from anywhere, the same first cycles.
    for (std::uint64_t from : {std::uint64_t{0}, std::uint64_t{1} << 40}) {
      pc::FrameClock::Walk walk(clock, from);
      for (std::uint64_t f = from; f < from + 100'000; ++f, walk.step())
        ASSERT_EQ(walk.first_cycle(), pc::FrameClock::Walk(clock, f).first_cycle())
            << c.clock_hz << ", frame " << f;
    }
    // A second of cycles is a second of frames.
    EXPECT_EQ(clock.frame_at(static_cast<pc::Cycles>(std::llround(c.clock_hz * 1000))),
              static_cast<std::uint64_t>(c.rate_hz) * 1000);
  }
}

}  // namespace
