#include "host/streams/frame_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

#include "pc/frame_clock.h"

namespace {

// Reads that come in time order, a few cycles apart, sometimes a frame or
// a long way on, now and then back: the cursor gives the clock's frame for
// every one.
TEST(FrameCursorTest, GivesTheClocksFrameForReadsInAnyOrder) {
  std::mt19937_64 random(5);
  for (auto [rate_hz, clock_hz] : {std::pair{48000, 4'772'727.0}, std::pair{4'772'727, 4'772'727.0},
                                   std::pair{8000, 1e9}, std::pair{44100, 3'579'545.454}}) {
    const pc::FrameClock clock(rate_hz, clock_hz);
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

}  // namespace
