#pragma once

// What a process costs the machine: CPU seconds from the scheduler's own
// count (finer than the tick of /proc/PID/stat) and wake-ups (context
// switches, voluntary and not), per thread name, so that the program's
// threads and a peer's can be told apart over a steady stretch of a run.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace bench_support {

inline double cpu_seconds(const rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return cpu_seconds(usage);
}

struct ThreadUse {
  std::string name;
  double cpu_s = 0;
  double wakeups = 0;
};

// A process's threads so far, by thread id; `process` is a pid or "self".
// Empty once the process has gone.
inline std::map<std::string, ThreadUse> thread_use(const std::string& process) {
  std::map<std::string, ThreadUse> use;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + process + "/task", error)) {
    std::ifstream comm(task.path() / "comm"), schedstat(task.path() / "schedstat"),
        status(task.path() / "status");
    ThreadUse thread;
    std::string line;
    if (!std::getline(comm, thread.name) || !(schedstat >> thread.cpu_s)) continue;
    thread.cpu_s /= 1e9;
    while (std::getline(status, line))
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:"))
        thread.wakeups += std::stod(line.substr(line.find(':') + 1));
    use[task.path().filename().string()] = thread;
  }
  return use;
}

// CPU seconds so far of this process's threads, by thread name.
inline std::map<std::string, double> thread_cpu_seconds() {
  std::map<std::string, double> seconds;
  for (const auto& [id, thread] : thread_use("self")) seconds[thread.name] += thread.cpu_s;
  return seconds;
}

// A process's use per second of wall time over a stretch: in all, and
// wake-ups by thread name (a thread that starts within the stretch counts
// from its start; one that ends within it is left out).
struct UsePerSecond {
  bool ok = false;  // the process ran throughout
  double cpu_s = 0;
  double wakeups = 0;
  std::map<std::string, double> wakeups_by_thread;
};

inline UsePerSecond use_per_second_over(pid_t pid, std::chrono::duration<double> stretch) {
  const std::string process = std::to_string(pid);
  const auto before = thread_use(process);
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(stretch);
  const auto after = thread_use(process);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  UsePerSecond use;
  use.ok = !before.empty() && !after.empty();
  for (const auto& [id, now] : after) {
    const auto then = before.find(id);
    const ThreadUse earlier = then != before.end() ? then->second : ThreadUse{};
    const double wakeups = (now.wakeups - earlier.wakeups) / seconds;
    use.cpu_s += (now.cpu_s - earlier.cpu_s) / seconds;
    use.wakeups += wakeups;
    use.wakeups_by_thread[now.name] += wakeups;
  }
  return use;
}

}  // namespace bench_support
