/*
 * Checks the estimate of how many frames have been heard, given how many the device took and when.
 * Each case brings a fresh HeardPosition into a state with reset and observe, then asks played for
 * one moment.
 */
#include "host/sound/heard_position.h"

#include <gtest/gtest.h>

#include <chrono>

// The position is followed from the wall clock between the device's
// takes, within what it took and a most it holds.

namespace {

using namespace std::chrono_literals;
using Duration = pc::WallClock::Duration;

constexpr int rate_hz = 1000;  // a frame a millisecond
constexpr std::uint64_t max_held = 2000;

TEST(HeardPosition, PlaysAtItsRateFromTheFirstTakeWithinWhatItTook) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer.
    void (*steps)(host::HeardPosition&);
    std::uint64_t taken;
    Duration at;
    std::uint64_t played;
  };
  // At 1500ms, 500 frames have passed since the take at 1s, so 100 becomes 600. Held at 500 until
  // 3s, the position reaches 700 at 3200ms. With 5000 taken and at most 2000 held it must be at
  // least 3000, although the clock alone would give only 100.
  const Case cases[] = {
      {"before any take nothing plays", [](host::HeardPosition&) {}, 0, 1s, 0},
      {"a take not yet seen: nothing of it played", [](host::HeardPosition& h) { h.reset(100); },
       600, 1s, 100},
      {"from the first take on, at the rate",
       [](host::HeardPosition& h) {
         h.reset(100);
         h.observe(600, 1s);
       },
       1600, 1500ms, 600},
      {"never past what it took (a sink slow to start, an underrun)",
       [](host::HeardPosition& h) {
         h.reset(0);
         h.observe(500, 1s);
       },
       500, 3s, 500},
      {"held back, it plays on from where it was held",
       [](host::HeardPosition& h) {
         h.reset(0);
         h.observe(500, 1s);
         h.observe(500, 3s);  // took nothing for two seconds
       },
       1500, 3200ms, 700},
      {"never more than the most it holds behind",
       [](host::HeardPosition& h) {
         h.reset(0);
         h.observe(10, 1s);
       },
       5000, 1100ms, 3000},
      {"a flush leaves nothing held",
       [](host::HeardPosition& h) {
         h.reset(0);
         h.observe(1000, 1s);
         h.reset(1500);
       },
       1500, 1200ms, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::HeardPosition heard(rate_hz, max_held);
    c.steps(heard);
    EXPECT_EQ(heard.played(c.taken, c.at), c.played);
  }
}

}  // namespace
