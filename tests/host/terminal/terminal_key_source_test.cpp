#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

#include "host/terminal/terminal_key_source.h"
#include "host/terminal/wake_pipe.h"
#include "pc/machine_stop.h"

namespace {

using host::terminal::TerminalKeySource;
using host::terminal::WakePipe;
using namespace std::chrono_literals;

TEST(TerminalKeySource, KeysFromAnotherThreadWakeTheWaitInOrder) {
  pc::BreakRequest breaks;
  TerminalKeySource source(breaks);
  pc::Clock clock(4'772'727.0, pc::Speed::realtime, &breaks);
  std::thread typist([&] {
    std::this_thread::sleep_for(5ms);
    source.push({'a', 0x1E});
    source.push({0, 0x48});
  });
  auto start = std::chrono::steady_clock::now();
  while (true) {
    source.wait(clock);
    if (std::optional<pc::Key> key = source.poll(clock.now())) {
      EXPECT_EQ(*key, (pc::Key{'a', 0x1E}));
      break;
    }
  }
  typist.join();
  EXPECT_EQ(source.poll(clock.now()), (pc::Key{0, 0x48}));
  EXPECT_EQ(source.poll(clock.now()), std::nullopt);
  // The PC waited in the BIOS meanwhile: its clock came up to the wall.
  EXPECT_GE(clock.seconds(clock.now()), 0.004);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

// A loop that reads keys polls without waiting, while the terminal's
// thread pushes: every key comes, once and in order.
TEST(TerminalKeySource, AProgramPollingInALoopGetsEveryKeyInOrder) {
  pc::BreakRequest breaks;
  TerminalKeySource source(breaks);
  constexpr int keys = 20000;
  std::thread typist([&] {
    for (int i = 0; i < keys; ++i) {
      source.push({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
      if (i % 64 == 0) std::this_thread::yield();
    }
  });
  int next = 0;
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (next < keys && std::chrono::steady_clock::now() < give_up) {
    if (std::optional<pc::Key> key = source.poll(0)) {
      ASSERT_EQ(*key,
                (pc::Key{static_cast<std::uint8_t>(next), static_cast<std::uint8_t>(next >> 8)}));
      ++next;
    }
  }
  typist.join();
  EXPECT_EQ(next, keys);
  EXPECT_EQ(source.poll(0), std::nullopt);
}

TEST(TerminalKeySource, BreakEndsTheWaitWithItsReason) {
  using pc::StopReason;
  struct Case {
    std::optional<StopReason> already;  // a signal's break asked for before Ctrl-C
    StopReason expected;
  };
  for (Case c : {Case{std::nullopt, StopReason::interrupted},
                 Case{StopReason::terminated, StopReason::terminated},
                 Case{StopReason::hung_up, StopReason::hung_up}}) {
    SCOPED_TRACE(static_cast<int>(c.expected));
    pc::BreakRequest breaks;
    if (c.already) breaks.request(*c.already);
    TerminalKeySource source(breaks);
    pc::Clock clock(4'772'727.0, pc::Speed::realtime, nullptr, nullptr, &source.stop_request());
    std::thread ctrl_c([&] {
      std::this_thread::sleep_for(5ms);
      source.request_break();
    });
    try {
      for (int i = 0; i < 1000; ++i) source.wait(clock);
      ADD_FAILURE() << "the wait went on";
    } catch (const pc::MachineStop& stop) {
      EXPECT_EQ(stop.why, c.expected);
    }
    ctrl_c.join();
  }
}

// Ctrl-C while a command runs stops that command; a second one within a
// second ends the program all the same. Each wakes the program's waits for
// a sound device too.
TEST(TerminalKeySource, CtrlCStopsTheCommandAndASecondOneSoonAfterIsTheBreak) {
  pc::BreakRequest breaks;
  int device_wakes = 0;
  TerminalKeySource source(breaks, [&] { ++device_wakes; });
  pc::Clock clock(4'772'727.0, pc::Speed::realtime, &breaks, nullptr, &source.stop_request());
  clock.set_command_stoppable(true);
  source.request_break();
  EXPECT_EQ(device_wakes, 1);
  EXPECT_THROW(source.wait(clock), pc::CommandStop);
  source.push({'a', 0x1E});
  source.wait(clock);  // the stop was taken: the next wait ends with a key
  EXPECT_EQ(source.poll(clock.now()), (pc::Key{'a', 0x1E}));
  source.request_break();
  EXPECT_EQ(device_wakes, 2);
  try {
    source.wait(clock);
    ADD_FAILURE() << "the second Ctrl-C did not end the program";
  } catch (const pc::MachineStop& stop) {
    EXPECT_EQ(stop.why, pc::StopReason::interrupted);
  }
}

TEST(TerminalKeySource, OnlyACtrlCWithinASecondOfTheLastIsTheSecond) {
  using std::chrono::steady_clock;
  const steady_clock::time_point now = steady_clock::now();
  struct Case {
    std::optional<steady_clock::duration> since_last;
    bool second;
  };
  const Case cases[] = {
      {std::nullopt, false}, {0ms, true}, {999ms, true}, {1000ms, false}, {5s, false}};
  for (const Case& c : cases) {
    std::optional<steady_clock::time_point> last;
    if (c.since_last) last = now - *c.since_last;
    EXPECT_EQ(TerminalKeySource::second_in_time(last, now), c.second);
  }
}

// With no host busy, a wait for a key has no wake-up of its own: another
// thread sees the program idle (and may read its state while it stays so)
// until the key comes. With one busy it wakes once a second, never idle.
TEST(TerminalKeySource, AWaitWithNoHostBusyIsIdleUntilAKeyComes) {
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "a host busy" : "none busy");
    pc::BreakRequest breaks;
    TerminalKeySource source(breaks);
    int idle_told = 0;
    source.set_idle_hooks([busy] { return busy; }, [&] { ++idle_told; });
    pc::Clock clock(4'772'727.0, pc::Speed::max);
    std::atomic<bool> seen_idle{false};
    std::thread terminal_thread([&] {
      const auto give_up = std::chrono::steady_clock::now() + 300ms;
      while (!source.idle_since() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(1ms);
      seen_idle = source.while_idle([](std::chrono::steady_clock::duration waited) {
        EXPECT_GE(waited, std::chrono::steady_clock::duration::zero());
      });
      source.push({'a', 0x1E});
    });
    source.wait(clock);
    terminal_thread.join();
    EXPECT_EQ(source.poll(clock.now()), (pc::Key{'a', 0x1E}));
    EXPECT_EQ(seen_idle, !busy);
    EXPECT_EQ(idle_told, busy ? 0 : 1);
    EXPECT_FALSE(source.idle_since());
  }
}

// A signal handler can only ask for the break and write to a pipe: the
// terminal's thread, woken by the pipe, wakes the wait (and a sound
// device's), long before the wait would wake by itself.
TEST(TerminalKeySource, ASignalsBreakWakesTheWaitThroughAPipe) {
  pc::BreakRequest breaks;
  WakePipe wake_pipe("the test");
  breaks.wake_through(&WakePipe::wake_pipe, &wake_pipe);
  std::atomic<int> device_wakes{0};
  TerminalKeySource source(breaks, [&] { ++device_wakes; });
  pc::Clock clock(4'772'727.0, pc::Speed::max);
  std::thread terminal_thread([&] {
    pollfd fd{wake_pipe.read_fd(), POLLIN, 0};
    ::poll(&fd, 1, 2000);
    if (wake_pipe.drain() && breaks.requested()) source.wake_for_break();
  });
  std::thread signal([&] {
    std::this_thread::sleep_for(5ms);
    breaks.request(pc::StopReason::terminated);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(for (;;) source.wait(clock), pc::MachineStop);
  EXPECT_LT(std::chrono::steady_clock::now() - start, TerminalKeySource::wake_interval / 4);
  signal.join();
  terminal_thread.join();
  EXPECT_EQ(device_wakes, 1);
}

}  // namespace
