// Each sample loop announces what it does, so that a host can show how far
// it has got from the cycle clock alone.

#include <gtest/gtest.h>

#include <vector>

#include "sampling/playback.h"
#include "sampling/recording.h"
#include "support/test_machine.h"

namespace {

using Kind = pc::Activity::Kind;
using testing_support::TestMachine;

// Every call a host gets while a loop runs.
class CountingWatcher : public pc::ActivityWatcher {
 public:
  void progress(const pc::Activity& activity, pc::Cycles) override { seen.push_back(activity); }
  std::vector<pc::Activity> seen;
};

// The record as it stands at each sample's converter access.
struct Access {
  pc::Cycles at;
  pc::Activity activity;
};

TEST(SampleLoopActivity, EachLoopAnnouncesItsKindPaceAndLengthAndEndsIt) {
  struct Case {
    const char* name;
    void (*command)(core::Program&);
    Kind kind;
    bool playing;
  };
  const Case cases[] = {
      {"DUMP", sampling::DUMP, Kind::playing, true},
      {"FAST_DUMP", sampling::FAST_DUMP, Kind::playing, true},
      {"READ", sampling::READ, Kind::recording, false},
      {"HIGH_SPEED", sampling::HIGH_SPEED, Kind::recording, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine m("x");  // the key that starts a recording
    CountingWatcher watcher;
    m.pc->activity.set_watcher(&watcher);
    core::SharedState& s = m.program->state;
    s.BUFSIZE = 0x300;
    s.START_ADDR = c.playing ? 0x100 : 0;  // a recording always fills BUFSIZE from 0
    s.RATE = 0x40;
    std::vector<Access> accesses;
    auto look = [&](pc::Cycles at) { accesses.push_back({at, m.pc->activity.current()}); };
    m.output.on_write = [&] { look(m.pc->clock.now()); };
    m.input.signal = [&](pc::InputChannel, pc::Cycles at) {
      look(at);
      return std::uint8_t{128};
    };
    ASSERT_FALSE(m.call(c.command));

    ASSERT_EQ(accesses.size(), 0x200u + (c.playing ? 0 : 0x100));
    const pc::Activity announced = accesses.front().activity;
    EXPECT_EQ(announced.kind, c.kind);
    EXPECT_EQ(announced.steps, accesses.size());
    for (std::size_t i = 0; i < accesses.size(); ++i) {
      ASSERT_EQ(accesses[i].activity, announced) << "one announcement for the whole loop";
      if (i > 0) {
        ASSERT_EQ(accesses[i].at - accesses[i - 1].at, announced.period) << i;
      }
      // The clock alone tells how many samples are done: the one under way
      // counts once its period is over.
      std::uint64_t done = announced.steps_done(accesses[i].at);
      ASSERT_TRUE(done == i || done == i + 1) << i << ": " << done;
    }
    EXPECT_LE(announced.start, accesses.front().at);
    EXPECT_EQ(announced.steps_done(m.pc->clock.now() + 1'000'000), announced.steps)
        << "never more than the loop makes";
    EXPECT_EQ(m.pc->activity.current().kind, Kind::none) << "ended with the loop";
    // A host hears of it at the clock's checks, at most once per emulated
    // millisecond, and only while it runs.
    double loop_ms = m.pc->clock.seconds(announced.steps * announced.period) * 1000;
    EXPECT_GE(watcher.seen.size(), static_cast<std::size_t>(loop_ms / 2));
    EXPECT_LE(watcher.seen.size(), static_cast<std::size_t>(loop_ms) + 1);
    for (const pc::Activity& a : watcher.seen) ASSERT_EQ(a, announced);
  }
}

}  // namespace
