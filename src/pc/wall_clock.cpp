/*
 * Implements real time over the steady clock and lets threads wait on an atomic word through Linux
 * futexes.
 */
#include "pc/wall_clock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <thread>

namespace pc {

namespace {
// A futex: the waiter sleeps in the kernel and the waker's system call
// never blocks.
long futex(const std::atomic<std::uint32_t>& word, int op, std::uint32_t value,
           const timespec* timeout) {
  // The kernel compares a plain 32-bit word, so the atomic must be exactly that size.
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  return syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), op, value, timeout,
                 nullptr, 0);
}

class SystemWallClock : public WallClock {
 public:
  Duration now() const override {
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  void sleep_for(Duration length) override { std::this_thread::sleep_for(length); }
  void wait_for_change(const std::atomic<std::uint32_t>& word, std::uint32_t seen,
                       Duration timeout) override {
    if (timeout <= Duration::zero()) return;
    // Splits nanoseconds for the kernel: 1.5 s becomes 1 s and 500,000,000 ns.
    const timespec t{static_cast<std::time_t>(timeout.count() / 1'000'000'000),
                     static_cast<long>(timeout.count() % 1'000'000'000)};
    // The kernel checks the word against `seen` before sleeping, so a change made just before the
    // call is not missed. The result is dropped because callers check again anyway.
    futex(word, FUTEX_WAIT_PRIVATE, seen, &t);
  }
  void wake_one(const std::atomic<std::uint32_t>& word) override {
    futex(word, FUTEX_WAKE_PRIVATE, 1, nullptr);
  }
};
}  // namespace

WallClock& system_wall_clock() {
  static SystemWallClock clock;
  return clock;
}

}  // namespace pc
