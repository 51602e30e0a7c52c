#pragma once

// Commands run through the shell as processes of their own, and measured
// as a user meets them: wall time from start to exit and peak memory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace bench_support {

struct ChildRun {
  bool ok = false;  // it ran and exited with status 0
  double wall_s = 0;
  double peak_rss_mb = 0;
};

// Starts `command` with its standard streams on /dev/null; the process
// is the command itself (the shell execs it).
inline pid_t start_quietly(const std::string& command) {
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

inline ChildRun run_measured(const std::string& command) {
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = start_quietly(command);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return {};
  ChildRun run;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.peak_rss_mb = usage.ru_maxrss / 1024.0;  // ru_maxrss counts KiB
  return run;
}

}  // namespace bench_support
