#pragma once

#include "pc/activity.h"

namespace host {

// Frames a sound device takes at a time, for what the program does. Where
// a key can change the sound as it plays, and at the menu, where any
// sound starts, the period is short, so that a key is heard at once;
// where no key is read it is long, and the device wakes the computer ten
// times a second. The first period of a sound is rendered before its
// device opens, so that a long one starts no later.
inline int long_period_frames(int rate_hz) {
  return rate_hz / 10;
}

inline int device_period_frames(const pc::ActivityRecord* activity, int short_frames, int rate_hz) {
  if (activity == nullptr) return short_frames;
  const pc::Activity& now = activity->current();
  if (now.kind == pc::Activity::Kind::none || now.reads_keys) return short_frames;
  return long_period_frames(rate_hz);
}

}  // namespace host
