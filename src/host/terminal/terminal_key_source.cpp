#include "host/terminal/terminal_key_source.h"

#include "pc/machine_stop.h"

namespace host::terminal {

namespace {
constexpr int ctrl_c_status = 130;
}

void TerminalKeySource::push(pc::Key key) {
  {
    std::lock_guard lock(mutex_);
    keys_.push_back(key);
  }
  arrived_.notify_all();
}

void TerminalKeySource::request_break() {
  auto now = std::chrono::steady_clock::now();
  if (second_in_time(last_ctrl_c_, now)) {
    int none = 0;
    break_status_.compare_exchange_strong(none, ctrl_c_status);
  } else {
    stop_request_.store(ctrl_c_status);
  }
  last_ctrl_c_ = now;
  wake();
}

void TerminalKeySource::wake() {
  { std::lock_guard lock(mutex_); }
  arrived_.notify_all();
}

std::optional<pc::Key> TerminalKeySource::poll(pc::Cycles) {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  pc::Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalKeySource::wait(pc::Clock& clock) {
  {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, wake_interval, [&] {
      return !keys_.empty() || break_status_.load() != 0 || stop_request_.load() != 0;
    });
  }
  if (int status = break_status_.load(); status != 0)
    throw pc::MachineStop{pc::MachineStop::Why::break_requested, status};
  // The clock tells a stop of the running command from a break at the menu.
  clock.check_breaks();
  // The PC spent the time waiting in the BIOS.
  if (clock.speed() == pc::Speed::realtime) clock.catch_up_with_wall();
  if (after_wait_) after_wait_();
}

}  // namespace host::terminal
