#include "pc/clock.h"

#include <algorithm>
#include <thread>

#include "pc/machine_stop.h"

namespace pc {

namespace {
// Realtime pacing lets the emulated clock run at most this far ahead.
constexpr double max_lead_seconds = 0.002;
}  // namespace

Clock::Clock(double hz, Speed speed, const std::atomic<int>* break_status)
    : hz_(hz),
      speed_(speed),
      break_status_(break_status),
      check_interval_(std::max<Cycles>(1, static_cast<Cycles>(hz / 1000.0))),
      origin_(std::chrono::steady_clock::now()) {
  schedule_next_check();
}

void Clock::run_on_to(Cycles t) {
  if (t > now_) {
    now_ = std::min(t, time_limit_);
    check();
  }
}

void Clock::catch_up_with_wall() {
  now_ = std::max(now_, wall_cycles());
  check();
}

void Clock::set_time_limit(Cycles limit) {
  time_limit_ = limit;
  schedule_next_check();
}

void Clock::check() {
  if (break_status_ != nullptr) {
    if (int status = break_status_->load(std::memory_order_relaxed); status != 0)
      throw MachineStop{MachineStop::Why::break_requested, status};
  }
  if (now_ >= time_limit_) throw MachineStop{MachineStop::Why::time_limit, 3};
  // The tick comes before the pacing sleep: a long busy-wait has then
  // already been rendered when the sound device needs it.
  if (tick_) tick_();
  if (speed_ == Speed::realtime) pace();
  schedule_next_check();
}

void Clock::pace() {
  double lead = seconds(now_) - seconds(wall_cycles());
  if (lead > max_lead_seconds) std::this_thread::sleep_for(std::chrono::duration<double>(lead));
}

Cycles Clock::wall_cycles() const {
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - origin_;
  return cycles_at(elapsed.count());
}

void Clock::schedule_next_check() {
  next_check_ = std::min(now_ + check_interval_, time_limit_);
}

}  // namespace pc
