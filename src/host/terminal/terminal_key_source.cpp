#include "host/terminal/terminal_key_source.h"

namespace host::terminal {

void TerminalKeySource::push(pc::Key key) {
  {
    std::lock_guard lock(mutex_);
    keys_.push_back(key);
    keys_waiting_.store(true, std::memory_order_release);
  }
  arrived_.notify_all();
}

void TerminalKeySource::request_break() {
  auto now = std::chrono::steady_clock::now();
  if (second_in_time(last_ctrl_c_, now))
    breaks_.request_unless_requested(pc::StopReason::interrupted);
  else
    stops_.request(pc::StopReason::interrupted);
  last_ctrl_c_ = now;
  wake_for_break();
}

void TerminalKeySource::wake_for_break() {
  wake();
  if (wake_devices_) wake_devices_();
}

void TerminalKeySource::wake() {
  // Taking the lock orders this wake after a waiter's check of its
  // condition, so the notify cannot fall between that check and its sleep.
  { std::lock_guard lock(mutex_); }
  arrived_.notify_all();
}

std::optional<std::chrono::steady_clock::time_point> TerminalKeySource::idle_since() {
  std::lock_guard lock(mutex_);
  return idle_since_;
}

bool TerminalKeySource::while_idle(
    const std::function<void(std::chrono::steady_clock::duration waited)>& read) {
  // The program's thread leaves its wait only with the lock, so it stays
  // there while `read` runs.
  std::lock_guard lock(mutex_);
  if (!idle_since_) return false;
  read(std::chrono::steady_clock::now() - *idle_since_);
  return true;
}

std::optional<pc::Key> TerminalKeySource::poll(pc::Cycles) {
  if (!keys_waiting_.load(std::memory_order_acquire)) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  pc::Key key = keys_.front();
  keys_.pop_front();
  keys_waiting_.store(!keys_.empty(), std::memory_order_relaxed);
  return key;
}

void TerminalKeySource::wait(pc::Clock& clock) {
  {
    std::unique_lock lock(mutex_);
    auto arrived = [&] { return !keys_.empty() || breaks_.requested() || stops_.requested(); };
    if (!hosts_busy_ || hosts_busy_()) {
      arrived_.wait_for(lock, wake_interval, arrived);
    } else if (!arrived()) {
      // Nothing to do until something comes: no wake-up of its own.
      idle_since_ = std::chrono::steady_clock::now();
      if (on_idle_) on_idle_();
      arrived_.wait(lock, arrived);
      idle_since_.reset();
    }
  }
  breaks_.stop_if_requested();
  // The clock tells a stop of the running command from a break at the menu.
  clock.check_breaks();
  // The PC spent the time waiting in the BIOS.
  if (clock.speed() == pc::Speed::realtime) clock.catch_up_with_wall();
  if (after_wait_) after_wait_();
}

}  // namespace host::terminal
