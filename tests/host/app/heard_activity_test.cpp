/*
 * Follows one playback through an ActivityRecord and asks a HeardActivity what to tell at a later
 * cycle. Rendering may end before the sound does, so a plain end keeps the playback told until
 * cycle 1000 + 10 * 100 = 2000, while a stop or a newer activity takes over at once.
 */
#include "host/app/heard_activity.h"

#include <gtest/gtest.h>

// A playback the program has rendered to its end is still told while it
// is heard.

namespace {

using Kind = pc::Activity::Kind;

// 100 samples of 10 cycles from cycle 1000: it ends at 2000.
constexpr pc::Activity playback{Kind::playing, 1000, 10, 100};

TEST(HeardActivity, APlaybackIsToldUntilItsEndIsHeard) {
  struct Case {
    const char* what;
    void (*after)(pc::ActivityRecord&);
    pc::Cycles heard_now;
    Kind told;
  };
  const Case cases[] = {
      {"while it runs", [](pc::ActivityRecord&) {}, 1500, Kind::playing},
      {"ended, while its last samples are heard", [](pc::ActivityRecord& r) { r.end(); }, 1990,
       Kind::playing},
      {"ended and heard to its end", [](pc::ActivityRecord& r) { r.end(); }, 2000, Kind::none},
      {"stopped: the device dropped what it held", [](pc::ActivityRecord& r) { r.stopped(); }, 1500,
       Kind::none},
      {"another activity after it",
       [](pc::ActivityRecord& r) {
         r.announce({Kind::recording, 1600, 10, 100});
       },
       1500, Kind::recording},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::ActivityRecord record;
    host::HeardActivity heard;
    record.announce(playback);
    // This reading comes while the playback is still current, before the case changes the record.
    EXPECT_EQ(heard.at(record, 1100).kind, Kind::playing);
    c.after(record);
    const pc::Activity& told = heard.at(record, c.heard_now);
    // The whole activity is compared, start and length included, not just its kind.
    EXPECT_EQ(told, c.told == Kind::playing ? playback : record.current());
  }
}

}  // namespace
