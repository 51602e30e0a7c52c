#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "pc/key_source.h"
#include "pc/machine_stop.h"

namespace host::terminal {

// Keys typed at the terminal, handed from its input thread to the program.
// push and request_break: any thread; poll and wait: the program's thread.
class TerminalKeySource : public pc::KeySource {
 public:
  // `breaks` is where Ctrl-C asks for its break; the signal handlers ask
  // there too, and a wait ends when one is asked for. `wake_devices`, when
  // given, wakes the program's other waits (a sound device's) alike.
  explicit TerminalKeySource(pc::BreakRequest& breaks, std::function<void()> wake_devices = {})
      : breaks_(breaks), wake_devices_(std::move(wake_devices)) {}

  void push(pc::Key key);
  // Ctrl-C typed at the terminal: a stop request, which ends the command
  // that runs (or, at the menu, the program with status 130); a second one
  // within `second_ctrl_c` of the first is the break itself.
  void request_break();
  // What the PC's clock reads for the stop (pc::Clock).
  pc::BreakRequest& stop_request() { return stops_; }
  static constexpr std::chrono::milliseconds second_ctrl_c{1000};
  // Whether a Ctrl-C at `now` ends the program whatever runs.
  static bool second_in_time(std::optional<std::chrono::steady_clock::time_point> previous,
                             std::chrono::steady_clock::time_point now) {
    return previous && now - *previous < second_ctrl_c;
  }
  // Wakes a wait, e.g. to let the program see a status that a signal set.
  void wake();
  // Wakes the program's waits for a break or a stop.
  void wake_for_break();

  std::optional<pc::Key> poll(pc::Cycles now) override;
  // Blocks until a key or a break comes (a signal's break wakes it through
  // the terminal's thread), or `wake_interval` passes, then brings the
  // clock up to the wall.
  void wait(pc::Clock& clock) override;

  // Called on the program's thread after each wait, e.g. to refresh a status.
  void set_after_wait(std::function<void()> after_wait) { after_wait_ = std::move(after_wait); }
  // Whether a host has work for the program's thread while it waits (a
  // sound device to close, or to try again): the wait then wakes every
  // `wake_interval`. Else it lasts until a key, a break or a stop comes;
  // `on_idle` is told as such a wait begins, and the status line's clock
  // is shown meanwhile by another thread, through while_idle. Both are
  // called on the program's thread.
  void set_idle_hooks(std::function<bool()> hosts_busy, std::function<void()> on_idle) {
    hosts_busy_ = std::move(hosts_busy);
    on_idle_ = std::move(on_idle);
  }
  // When the program's wait with no end of its own began, if it is in one.
  std::optional<std::chrono::steady_clock::time_point> idle_since();
  // Runs `read(waited)`, if the program is in a wait with no end of its
  // own, keeping it there (and its state as it is) while `read` runs:
  // whether it ran. Any thread.
  bool while_idle(const std::function<void(std::chrono::steady_clock::duration waited)>& read);

  // The program's wake-up while a host is busy: once a second.
  static constexpr std::chrono::milliseconds wake_interval{1000};

 private:
  pc::BreakRequest& breaks_;
  pc::BreakRequest stops_;
  std::optional<std::chrono::steady_clock::time_point> last_ctrl_c_;  // input thread only
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<pc::Key> keys_;
  // Whether keys_ holds any, for a poll to answer without the lock: the
  // program polls several times per sample of a loop that reads keys.
  std::atomic<bool> keys_waiting_{false};
  std::function<void()> after_wait_;
  std::function<bool()> hosts_busy_;
  std::function<void()> on_idle_;
  std::optional<std::chrono::steady_clock::time_point> idle_since_;  // under mutex_
  const std::function<void()> wake_devices_;
};

}  // namespace host::terminal
