#pragma once

#include <algorithm>
#include <cstdint>

#include "pc/wall_clock.h"

namespace host {

// Where in its stream a sound device plays, behind what it has taken. A
// sound server takes up to a period ahead of what it plays, and with a
// long period that is a second, which a person watching the playback's
// progress would see as the status running ahead. The device does not
// say where it plays, so the position is followed from the wall clock: it
// plays from its first take on at its rate, never past what it took (an
// underrun, or a sink slow to start, holds it back) and never more than
// `max_held` behind it.
class HeardPosition {
 public:
  HeardPosition(int rate_hz, std::uint64_t max_held)
      : frames_per_ns_(rate_hz / 1e9), max_held_(max_held) {}

  // The device holds nothing of the `taken` frames: it opened, or was
  // flushed.
  void reset(std::uint64_t taken) {
    base_ = taken;
    started_ = false;
  }

  // What the device has taken by `now`, seen on the program's thread.
  void observe(std::uint64_t taken, pc::WallClock::Duration now) {
    if (!started_) {
      // The first take starts the sound.
      if (taken > base_) anchor(base_, now);
      return;
    }
    const std::uint64_t played = played_at(now);
    if (played > taken)
      anchor(taken, now);
    else if (taken - played > max_held_)
      anchor(taken - max_held_, now);
  }

  // Where the device plays at `now`, in frames of its stream, when it has
  // taken `taken`.
  std::uint64_t played(std::uint64_t taken, pc::WallClock::Duration now) const {
    if (taken < base_) return taken;
    if (!started_) return base_;
    return std::clamp(played_at(now), taken - std::min(taken, max_held_), taken);
  }

 private:
  void anchor(std::uint64_t played, pc::WallClock::Duration now) {
    started_ = true;
    played_at_anchor_ = played;
    anchored_at_ = now;
  }
  std::uint64_t played_at(pc::WallClock::Duration now) const {
    const auto since = std::max<std::int64_t>(0, (now - anchored_at_).count());
    return played_at_anchor_ +
           static_cast<std::uint64_t>(static_cast<double>(since) * frames_per_ns_);
  }

  double frames_per_ns_;
  std::uint64_t max_held_;
  std::uint64_t base_ = 0;
  bool started_ = false;
  std::uint64_t played_at_anchor_ = 0;
  pc::WallClock::Duration anchored_at_{};
};

}  // namespace host
