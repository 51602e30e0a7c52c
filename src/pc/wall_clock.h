#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace pc {

// Real time, as the emulated PC's pacing and the hosts' waits meet it. The
// computer's own clock serves the program; a test gives one of its own,
// whose time passes only when something sleeps or waits on it.
class WallClock {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~WallClock() = default;
  // Time since a fixed moment of this clock's choosing.
  virtual Duration now() const = 0;
  virtual void sleep_for(Duration length) = 0;
  // Sleeps until `word` no longer holds `seen` or `timeout` has passed; it
  // may return earlier, so a caller checks again. Another thread changing
  // the word wakes it with wake_one().
  virtual void wait_for_change(const std::atomic<std::uint32_t>& word, std::uint32_t seen,
                               Duration timeout) = 0;
  // Wakes a thread in wait_for_change on `word`. Never blocks: an audio
  // callback may call it.
  virtual void wake_one(const std::atomic<std::uint32_t>& word) = 0;
};

// The computer's monotonic clock.
WallClock& system_wall_clock();

}  // namespace pc
