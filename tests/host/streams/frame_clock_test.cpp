#include "host/streams/frame_clock.h"
#include "host/streams/frame_cursor.h"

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
    const host::FrameClock clock(c.rate_hz, c.clock_hz);
    for (std::uint64_t f : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{47'999},
                            std::uint64_t{1} << 32, std::uint64_t{1} << 40}) {
      SCOPED_TRACE(testing::Message() << c.rate_hz << " Hz at " << c.clock_hz << ", frame " << f);
      const pc::Cycles first = host::FrameClock::Walk(clock, f).first_cycle();
      EXPECT_EQ(clock.frame_at(first), f);
      EXPECT_EQ(clock.frame_at(first - 1), f - 1);
    }
    // Walked a frame at a time from anywhere, the same first cycles.
    for (std::uint64_t from : {std::uint64_t{0}, std::uint64_t{1} << 40}) {
      host::FrameClock::Walk walk(clock, from);
      for (std::uint64_t f = from; f < from + 100'000; ++f, walk.step())
        ASSERT_EQ(walk.first_cycle(), host::FrameClock::Walk(clock, f).first_cycle())
            << c.clock_hz << ", frame " << f;
    }
    // A second of cycles is a second of frames.
    EXPECT_EQ(clock.frame_at(static_cast<pc::Cycles>(std::llround(c.clock_hz * 1000))),
              static_cast<std::uint64_t>(c.rate_hz) * 1000);
  }
}

}  // namespace

// Reads that come in time order, a few cycles apart, sometimes a frame or
// a long way on, now and then back: the cursor gives the clock's frame for
// every one.
TEST(FrameCursorTest, GivesTheClocksFrameForReadsInAnyOrder) {
  std::mt19937_64 random(5);
  for (auto [rate_hz, clock_hz] : {std::pair{48000, 4'772'727.0}, std::pair{4'772'727, 4'772'727.0},
                                   std::pair{8000, 1e9}, std::pair{44100, 3'579'545.454}}) {
    const host::FrameClock clock(rate_hz, clock_hz);
    host::FrameCursor cursor(rate_hz, clock_hz);
    pc::Cycles at = 0;
    for (int i = 0; i < 200'000; ++i) {
      const std::uint64_t kind = random() % 100;
      if (kind == 0)
        at += random() % (pc::Cycles{1} << 40);
      else if (kind == 1)
        at -= std::min<pc::Cycles>(at, random() % 100'000);
      else
        at += random() % 40;
      ASSERT_EQ(cursor.frame_at(at), clock.frame_at(at)) << rate_hz << " Hz, cycle " << at;
    }
  }
}
