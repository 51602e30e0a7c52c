#include "pc/clock.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "pc/machine_stop.h"

namespace pc {

namespace {
// Realtime pacing lets the emulated clock run at most this far ahead.
constexpr double max_lead_seconds = 0.002;
// A longer lead is slept in slices of this, so that the screen and a break
// are seen during a long busy-wait, not after it.
constexpr double pace_slice_seconds = 0.010;
}  // namespace

namespace {
WallClock::Duration duration_of(double seconds) {
  return std::chrono::duration_cast<WallClock::Duration>(std::chrono::duration<double>(seconds));
}
}  // namespace

Clock::Clock(double hz, Speed speed, const BreakRequest* breaks, WallClock* wall,
             BreakRequest* stops)
    : hz_(hz),
      speed_(speed),
      breaks_(breaks),
      stops_(stops),
      check_interval_(std::max<Cycles>(1, static_cast<Cycles>(hz / 1000.0))),
      wall_(wall != nullptr ? *wall : system_wall_clock()),
      origin_(wall_.now()) {
  schedule_next_check();
}

void Clock::run_on_to(Cycles t) {
  t = std::min(t, time_limit_);
  if (t <= now_) return;
  if (speed_ == Speed::realtime) {
    // The wait passes in real time, so a break during it ends it then.
    before_blocking();
    while (now_ < t) {
      wall_.sleep_for(duration_of(std::min(seconds(t - now_), pace_slice_seconds)));
      now_ = std::min(t, std::max(now_, wall_cycles()));
      check_breaks();
      tick_hosts();
    }
  }
  now_ = t;
  check();
}

void Clock::catch_up_with_wall() {
  now_ = std::max(now_, wall_cycles());
  check();
}

void Clock::set_time_limit(Cycles limit) {
  time_limit_ = limit;
  schedule_next_check();
}

void Clock::check_breaks() {
  if (std::uncaught_exceptions() > 0) return;
  if (breaks_ != nullptr) breaks_->stop_if_requested();
  if (stops_ != nullptr) {
    if (std::optional<StopReason> reason = stops_->take()) {
      if (command_stoppable_) throw CommandStop{};
      throw MachineStop{*reason};
    }
  }
}

void Clock::check() {
  check_breaks();
  if (now_ >= time_limit_ && std::uncaught_exceptions() == 0)
    throw MachineStop{StopReason::time_limit};
  // The tick comes before the pacing sleep: a long busy-wait has then
  // already been rendered when the sound device needs it.
  tick_hosts();
  if (speed_ == Speed::realtime) pace();
  schedule_next_check();
}

void Clock::follow_emulated_time() {
  origin_ = wall_.now() - duration_of(seconds(now_));
}

void Clock::tick_hosts() {
  if (!tick_) return;
  // A tick that waits for the device (to take what was queued, or to play
  // out what it held) spends the device's time, which the wall clock is
  // not to count again once the device stops pacing; a wait it gave up
  // on, a stall, is the wall's.
  const bool device_paced = speed_ == Speed::realtime && pacing_ && device_paces();
  tick_();
  if (device_paced && !device_stalled()) follow_emulated_time();
}

void Clock::pace() {
  if (!pacing_) return;
  if (device_paces()) {
    // The wall clock takes over smoothly when the device stops playing.
    follow_emulated_time();
    return;
  }
  for (;;) {
    double lead = seconds(now_) - seconds(wall_cycles());
    if (lead <= max_lead_seconds) return;
    wall_.sleep_for(duration_of(std::min(lead, pace_slice_seconds)));
    check_breaks();
    tick_hosts();
  }
}

void Clock::before_blocking() {
  tick_hosts();
  if (!pacing_) {
    pacing_ = true;
    follow_emulated_time();
  }
}

Cycles Clock::wall_cycles() const {
  const std::chrono::duration<double> elapsed = wall_.now() - origin_;
  return cycles_at(elapsed.count());
}

void Clock::schedule_next_check() {
  next_check_ = std::min(now_ + check_interval_, time_limit_);
}

}  // namespace pc
