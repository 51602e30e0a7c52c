#pragma once

#include "pc/activity.h"

namespace host {

// Frames a sound device takes at a time, for what the program does. Where
// a key can change the sound as it plays, and at the menu, where any
// sound starts, the period is short, so that a key is heard at once;
// where no key is read it is long, so that the device seldom wakes the
// computer.
//
// A playback's device opens with the short period, so that its sound
// starts at once, and takes the long one once it plays: a second, asked
// for half a second at a time, so that the device and the sound server's
// client wake a few times a second. The program then runs ahead of what
// is heard by what the ring and the device hold, up to two and a half
// periods, and waits for the device to play that out before it reads
// keys again (sound_output.h).
inline int long_playback_frames(int rate_hz) {
  return rate_hz;
}
// What a capture device hears reaches the program up to a period late.
inline int long_capture_frames(int rate_hz) {
  return rate_hz / 10;
}

inline int device_period_frames(const pc::ActivityRecord* activity, int short_frames,
                                int long_frames) {
  if (activity == nullptr) return short_frames;
  const pc::Activity& now = activity->current();
  if (now.kind == pc::Activity::Kind::none || now.reads_keys) return short_frames;
  return long_frames;
}

}  // namespace host
