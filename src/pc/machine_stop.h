#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace pc {

// Why a run ends: the one list of reasons, which the host maps to exit
// statuses.
enum class StopReason : std::uint8_t {
  program_ended,   // the program ended through DOS
  interrupted,     // Ctrl-C or SIGINT
  terminated,      // SIGTERM
  hung_up,         // SIGHUP
  time_limit,      // --max-seconds of emulated time have passed
  keys_exhausted,  // the key script has run out and the program waits for a key
  output_failed,   // an output file could not be written (a full disk)
  input_ended,     // at max speed, the program waits on an input that has ended
};

// Thrown out of the emulated PC when the program's run ends, from however
// deep it is: files and hosts are closed by unwinding.
struct MachineStop {
  StopReason why;
  std::uint8_t dos_status = 0;  // what the program gave DOS's terminate

  bool is_break() const {
    return why == StopReason::interrupted || why == StopReason::terminated ||
           why == StopReason::hung_up;
  }
};

// Thrown out of the emulated PC when a person stops the command that runs
// (Ctrl-C in a terminal): it unwinds the command from however deep it is,
// up to the program's main loop, which goes on as after the command.
struct CommandStop {};

// A break asked for from outside the program's thread: a signal handler,
// the terminal's input thread. The program's thread sees it at its next
// clock check or wait.
class BreakRequest {
 public:
  // A function safe in a signal handler (a write to a pipe, a futex's
  // wake) that a request calls with `target`, so that a thread asleep
  // until something happens hears of it; none when null.
  using Waker = void (*)(void* target);
  void wake_through(Waker waker, void* target) noexcept {
    waker_.store(nullptr);
    target_.store(target);
    waker_.store(waker);
  }
  // A signal: the latest one stands. Safe in a signal handler.
  void request(StopReason why) noexcept {
    reason_.store(static_cast<int>(why), std::memory_order_relaxed);
    wake();
  }
  // A key: it never overrides a signal that came first.
  void request_unless_requested(StopReason why) noexcept {
    int none = no_break;
    reason_.compare_exchange_strong(none, static_cast<int>(why));
    wake();
  }
  bool requested() const noexcept { return reason_.load(std::memory_order_relaxed) != no_break; }
  // Takes the request, leaving none: its reason, if one was asked for.
  std::optional<StopReason> take() noexcept {
    int reason = reason_.exchange(no_break, std::memory_order_relaxed);
    if (reason == no_break) return std::nullopt;
    return static_cast<StopReason>(reason);
  }
  // Throws the break as a MachineStop, if one was asked for.
  void stop_if_requested() const {
    if (int reason = reason_.load(std::memory_order_relaxed); reason != no_break)
      throw MachineStop{static_cast<StopReason>(reason)};
  }

 private:
  void wake() const noexcept {
    if (Waker waker = waker_.load()) waker(target_.load());
  }

  static constexpr int no_break = -1;
  static_assert(std::atomic<int>::is_always_lock_free, "a signal handler stores it");
  static_assert(std::atomic<Waker>::is_always_lock_free, "a signal handler loads it");
  std::atomic<int> reason_{no_break};
  std::atomic<Waker> waker_{nullptr};
  std::atomic<void*> target_{nullptr};
};

}  // namespace pc
