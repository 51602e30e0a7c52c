#pragma once

// Commands run through the shell as processes of their own, and measured
// as a user meets them: wall time from start to exit, peak memory, CPU.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "process_use.h"

namespace bench_support {

struct ChildRun {
  bool ok = false;  // it ran and exited with status 0
  double wall_s = 0;
  double peak_rss_mb = 0;
};

// Starts `command` with its standard streams on /dev/null, or its output
// on `out`; the process is the command itself (the shell execs it).
inline pid_t start_quietly(const std::string& command, int out = -1) {
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(out >= 0 ? out : null, STDOUT_FILENO);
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

// CPU seconds a child spent running `command`; negative when it failed.
inline double child_cpu_seconds(const std::string& command) {
  const pid_t child = start_quietly(command);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return cpu_seconds(usage);
}

// A child started quietly, ended and reaped when the object goes, however
// the benchmark left it.
class Child {
 public:
  explicit Child(const std::string& command, int out = -1) : pid_(start_quietly(command, out)) {}
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Its exit status once it has ended by itself within `limit`; -1 when it
  // failed to start, was killed, or had to be stopped.
  int wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    int status = 0;
    if (!reaped_within(limit, status)) {
      stop();
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // SIGTERM, and SIGKILL for a child that has not gone a second later.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    if (!reaped_within(std::chrono::seconds(1), status)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  bool reaped_within(std::chrono::milliseconds limit, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  pid_t pid_;
};

}  // namespace bench_support
