#pragma once

#include <atomic>
#include <functional>

#include "pc/cycles.h"
#include "pc/wall_clock.h"

namespace pc {

enum class Speed { realtime, max };

// The emulated CPU's cycle counter. Busy-waits advance it instead of
// spinning; in realtime speed it is paced against the wall clock.
class Clock {
 public:
  // `break_status`, when given, is set non-zero (the exit status) by a host
  // to stop the program at the next clock check. Realtime follows `wall`
  // (the computer's clock when none is given).
  Clock(double hz, Speed speed, const std::atomic<int>* break_status = nullptr,
        WallClock* wall = nullptr);

  Cycles now() const { return now_; }
  double hz() const { return hz_; }
  Speed speed() const { return speed_; }
  double seconds(Cycles c) const { return static_cast<double>(c) / hz_; }
  Cycles cycles_at(double seconds) const { return static_cast<Cycles>(seconds * hz_); }

  void advance(Cycles n) {
    now_ += n;
    if (now_ >= next_check_) check();
  }

  // The program blocked until `t` (a key script's next key): the real PC
  // would have spent those cycles waiting.
  void run_on_to(Cycles t);
  // The program blocked for real time: move the counter up to the wall clock.
  void catch_up_with_wall();

  void set_time_limit(Cycles limit);
  // Called about once per millisecond of emulated time (screen refresh).
  void set_tick(std::function<void()> tick) { tick_ = std::move(tick); }
  // True while a sound device plays the card's output or is read for its
  // input: its pace then sets realtime's (the tick, or the read, waits for
  // it) instead of the wall clock.
  void set_device_pace(std::function<bool()> paces) { device_paces_ = std::move(paces); }

 private:
  void check();
  void check_break() const;
  void pace();
  Cycles wall_cycles() const;
  void schedule_next_check();

  double hz_;
  Speed speed_;
  const std::atomic<int>* break_status_;
  Cycles now_ = 0;
  Cycles next_check_ = 0;
  Cycles check_interval_;
  Cycles time_limit_ = ~Cycles{0};
  WallClock& wall_;
  WallClock::Duration origin_;
  std::function<void()> tick_;
  std::function<bool()> device_paces_;
};

}  // namespace pc
