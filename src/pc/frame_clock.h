#pragma once

#include <cmath>
#include <cstdint>

#include "pc/cycles.h"

namespace pc {

// Maps the emulated CPU's cycles to the frames of a stream at a fixed rate:
// frame f covers the cycles from f * clock / rate on. The clock counts in
// millihertz, so that the mapping is exact integer arithmetic, cheap enough
// for every sample and exact however long a run lasts.
class FrameClock {
 public:
  FrameClock(int rate_hz, double clock_hz)
      : rate_hz_(rate_hz),
        frames_per_s_(static_cast<std::uint64_t>(rate_hz) * per_hz),
        cycles_per_s_(static_cast<std::uint64_t>(std::llround(clock_hz * per_hz))),
        frame_whole_(cycles_per_s_ / frames_per_s_),
        frame_part_(cycles_per_s_ % frames_per_s_) {}

  std::uint64_t frame_at(Cycles at) const {
    return static_cast<std::uint64_t>(Wide{at} * frames_per_s_ / cycles_per_s_);
  }
  // How many frames begin before cycle `at`, each at its exact moment
  // f * clock / rate: the frames that sample a converter before its write
  // at `at`.
  std::uint64_t frames_before(Cycles at) const {
    return static_cast<std::uint64_t>((Wide{at} * frames_per_s_ + cycles_per_s_ - 1) /
                                      cycles_per_s_);
  }
  int rate_hz() const { return rate_hz_; }

  // The first cycle of a frame, and of each frame after it in turn, with
  // no division per step: a stream rendering frame by frame compares
  // cycles against it, with no arithmetic per sample.
  class Walk {
   public:
    Walk(const FrameClock& clock, std::uint64_t f) : clock_(&clock) { seek(f); }
    std::uint64_t frame() const { return frame_; }
    Cycles first_cycle() const { return whole_ + (part_ != 0 ? 1 : 0); }
    void seek(std::uint64_t f) {
      const Wide cycles = Wide{f} * clock_->cycles_per_s_;
      frame_ = f;
      whole_ = static_cast<Cycles>(cycles / clock_->frames_per_s_);
      part_ = static_cast<std::uint64_t>(cycles % clock_->frames_per_s_);
    }
    void step() {
      ++frame_;
      whole_ += clock_->frame_whole_;
      part_ += clock_->frame_part_;
      if (part_ >= clock_->frames_per_s_) {
        part_ -= clock_->frames_per_s_;
        ++whole_;
      }
    }

   private:
    const FrameClock* clock_;
    std::uint64_t frame_ = 0;
    Cycles whole_ = 0;        // the frame's start, f * clock / rate, in whole cycles
    std::uint64_t part_ = 0;  // and the fraction left, over frames_per_s_
  };

 private:
  __extension__ using Wide = unsigned __int128;
  static constexpr std::uint64_t per_hz = 1000;

  int rate_hz_;
  std::uint64_t frames_per_s_;  // both scaled by per_hz
  std::uint64_t cycles_per_s_;
  Cycles frame_whole_;        // a frame's length in cycles
  std::uint64_t frame_part_;  // and its fraction, over frames_per_s_
};

}  // namespace pc
