/*
 * Announces one activity at a time to an ActivityRecord and checks which of two buffer lengths
 * device_period_frames picks for the sound device.
 */
#include "host/sound/device_periods.h"

#include <gtest/gtest.h>

namespace {

// Short where a key may change the sound, long where none is read.
TEST(DevicePeriods, AreShortWhereAKeyMayChangeTheSoundAndLongElsewhere) {
  using Kind = pc::Activity::Kind;
  constexpr int short_frames = 480, long_frames = 24000;
  struct Case {
    const char* what;
    pc::Activity activity;
    int frames;
  };
  // The replay and the playback differ only in the last flag, so that flag alone turns a long
  // period into a short one. The menu is a default Activity.
  const Case cases[] = {
      {"the menu", {}, short_frames},
      {"the replay", {Kind::playing, 0, 100, 4800, true}, short_frames},
      {"a playback", {Kind::playing, 0, 100, 4800}, long_frames},
      {"a recording", {Kind::recording, 0, 100, 4800}, long_frames},
      {"a stream", {Kind::streaming, 0, 100, 0}, long_frames},
      {"the wait for a word", {Kind::waiting_for_word}, long_frames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::ActivityRecord record;
    record.announce(c.activity);
    EXPECT_EQ(host::device_period_frames(&record, short_frames, long_frames), c.frames);
  }
  // Without a record nothing is known about the activity, and the short period is chosen.
  EXPECT_EQ(host::device_period_frames(nullptr, short_frames, long_frames), short_frames);
}

}  // namespace
