#include <gtest/gtest.h>

#include <chrono>

#include "pc/clock.h"
#include "pc/wall_clock.h"

namespace {

using namespace std::chrono_literals;

// Real time that passes only while the clock sleeps.
class ManualWallClock : public pc::WallClock {
 public:
  Duration now() const override { return now_; }
  void sleep_for(Duration length) override { now_ += length; }
  void wait_for_change(const std::atomic<std::uint32_t>&, std::uint32_t,
                       Duration timeout) override {
    now_ += timeout;
  }
  void wake_one(const std::atomic<std::uint32_t>&) override {}

 private:
  Duration now_{};
};

// Realtime holds the emulated clock a few milliseconds ahead of the wall;
// asked to, it lets the program's start (its first screen) run at once and
// paces only from the first block on, from where the counter then stands.
TEST(ClockPacing, FromTheFirstBlockTheStartRunsAtOnce) {
  for (const bool from_first_block : {false, true}) {
    SCOPED_TRACE(from_first_block ? "paced from the first block" : "paced from the start");
    ManualWallClock wall;
    pc::Clock clock(1e6, pc::Speed::realtime, nullptr, &wall);
    if (from_first_block) clock.pace_from_first_block();
    clock.advance(clock.cycles_at(0.025));  // the first screen
    EXPECT_EQ(wall.now() > 20ms, !from_first_block);
    const auto blocked_at = wall.now();
    clock.before_blocking();
    clock.advance(clock.cycles_at(0.1));
    EXPECT_GT(wall.now() - blocked_at, 90ms);
    EXPECT_LT(wall.now() - blocked_at, 110ms);
  }
}

// A tick that waits for the sound device (to take what was queued, or to
// play out what it held) spends the device's time: once the device has
// stopped pacing, a wait for a key goes on from there by the wall. A wait
// the device did not end, a stall, is the wall's, which the emulated time
// then catches up with.
TEST(ClockPacing, ATickThatWaitsForTheDeviceIsNotCountedAgain) {
  for (const bool stalls : {false, true}) {
    SCOPED_TRACE(stalls ? "the device stalls" : "the device plays out");
    ManualWallClock wall;
    pc::Clock clock(1e6, pc::Speed::realtime, nullptr, &wall);
    bool paces = true, stalled = false, waited = false;
    clock.set_device_pace([&] { return paces; }, [&] { return stalled; });
    clock.set_tick([&] {
      if (waited || clock.now() < clock.cycles_at(0.1)) return;
      waited = true;
      wall.sleep_for(500ms);
      paces = false;
      stalled = stalls;
    });
    clock.advance(clock.cycles_at(0.1));
    ASSERT_TRUE(waited);
    const auto blocked_at = wall.now();
    clock.run_on_to(clock.now() + clock.cycles_at(0.2));  // a wait for a key
    EXPECT_NEAR(std::chrono::duration<double>(wall.now() - blocked_at).count(), stalls ? 0.0 : 0.2,
                0.01);
  }
}

}  // namespace
