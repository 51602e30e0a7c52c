#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "pc/key_source.h"
#include "pc/machine_stop.h"

namespace host::terminal {

// Keys typed at the terminal, handed from its input thread to the program.
// push and request_break: any thread; poll and wait: the program's thread.
class TerminalKeySource : public pc::KeySource {
 public:
  // `breaks` is where Ctrl-C asks for its break; the signal handlers ask
  // there too, and a wait ends when one is asked for.
  explicit TerminalKeySource(pc::BreakRequest& breaks) : breaks_(breaks) {}

  void push(pc::Key key);
  // Ctrl-C typed at the terminal: the break, unless one is already set.
  void request_break();
  // Wakes a wait, e.g. to let the program see a status that a signal set.
  void wake();

  std::optional<pc::Key> poll(pc::Cycles now) override;
  // Blocks until a key or a break comes, or `wake_interval` passes (so a
  // signal's break is seen soon), then brings the clock up to the wall.
  void wait(pc::Clock& clock) override;

  // Called on the program's thread after each wait, e.g. to refresh a status.
  void set_after_wait(std::function<void()> after_wait) { after_wait_ = std::move(after_wait); }

  // Long enough that an idle program costs next to nothing.
  static constexpr std::chrono::milliseconds wake_interval{100};

 private:
  pc::BreakRequest& breaks_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<pc::Key> keys_;
  std::function<void()> after_wait_;
};

}  // namespace host::terminal
