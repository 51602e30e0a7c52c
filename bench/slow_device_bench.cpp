// A take's wait for a slow device. The server's null source, the default
// capture device, is suspended when a take (`r`, the whole buffer) begins
// and resumed `resume_ms` later: for that long the device delivers
// nothing, as a capture stream opened on an idle or waking source does. A
// take that waits for the device ends that much later than a take on the
// running source (measured first, in the same program); the figure is
// how much later still it ends, and whether the status line says that
// part of it is silent instead. Beside it parec on the same source: from
// the resume to its first data, and from its launch to its first data
// with the source running.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "child_run.h"
#include "program_in_tmux.h"
#include "sound_server.h"

namespace {

using namespace std::chrono_literals;
using bench_support::Clock;
using bench_support::ProgramInTmux;
using bench_support::SoundServer;

// The null source suspended for as long as the object lives, or until resume().
class SuspendedSource {
 public:
  SuspendedSource() { suspend(true); }
  ~SuspendedSource() { resume(); }
  SuspendedSource(const SuspendedSource&) = delete;
  SuspendedSource& operator=(const SuspendedSource&) = delete;
  void resume() {
    if (suspended_) suspend(false);
  }

 private:
  void suspend(bool on) {
    suspended_ = on;
    std::system(
        (std::string("pactl suspend-source ") + SoundServer::source + (on ? " 1" : " 0")).c_str());
  }
  bool suspended_ = false;
};

double ms_since(Clock::time_point then) {
  return std::chrono::duration<double, std::milli>(Clock::now() - then).count();
}

// Milliseconds from the key that starts a take to the menu after it (from
// the resume when the source is suspended meanwhile); negative when the
// take does not end within 20 s.
double take_ms(ProgramInTmux& program, std::optional<std::chrono::milliseconds> resume_after) {
  program.tmux().keys("r");
  if (!program.tmux().wait_for_text("Press any key")) return -1;
  std::optional<SuspendedSource> suspended;
  if (resume_after) suspended.emplace();
  Clock::time_point from = Clock::now();
  program.tmux().keys("x");
  if (resume_after) {
    std::this_thread::sleep_until(from + *resume_after);
    suspended->resume();
    from = Clock::now();
  }
  return program.wait_for_menu(20s) ? ms_since(from) : -1;
}

// Milliseconds to parec's first data on the null source, from its launch
// or, when the source is suspended meanwhile, from the resume; negative
// when none comes within 10 s.
double parec_first_data_ms(std::optional<std::chrono::milliseconds> resume_after) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  std::optional<SuspendedSource> suspended;
  if (resume_after) suspended.emplace();
  Clock::time_point from = Clock::now();
  bench_support::Child parec(std::string("parec --raw --latency-msec=10 -d ") + SoundServer::source,
                             ends[1]);
  close(ends[1]);
  if (resume_after) {
    std::this_thread::sleep_until(from + *resume_after);
    suspended->resume();
    from = Clock::now();
  }
  pollfd data{ends[0], POLLIN, 0};
  const bool came = poll(&data, 1, 10'000) == 1 && (data.revents & POLLIN);
  const double ms = ms_since(from);
  close(ends[0]);
  return came ? ms : -1;
}

void BM_TakeWaitForSlowDevice(benchmark::State& state) {
  if (!bench_support::ready_for_sound(state)) return;
  const std::chrono::milliseconds resume(state.range(0));
  for (auto _ : state) {
    ProgramInTmux program("", 200);
    if (!program.ready()) return state.SkipWithError("the program did not start in tmux");
    const double plain = take_ms(program, std::nullopt);
    const double after_resume = take_ms(program, resume);
    if (plain < 0 || after_resume < 0) return state.SkipWithError("a take did not end");
    state.counters["ours_take_ms"] = plain;
    state.counters["ours_take_after_resume_ms"] = after_resume;
    state.counters["ours_wait_beyond_resume_ms"] = after_resume - plain;
    state.counters["ours_says_silent"] =
        program.status_line().find(" s silent") != std::string::npos;
    state.counters["parec_launch_to_data_ms"] = parec_first_data_ms(std::nullopt);
    state.counters["parec_resume_to_data_ms"] = parec_first_data_ms(resume);
  }
  state.SetLabel("r while the source is suspended for resume_ms");
}
BENCHMARK(BM_TakeWaitForSlowDevice)
    ->ArgName("resume_ms")
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
