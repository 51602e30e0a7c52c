#pragma once

// A PulseAudio-protocol server of the benchmarks' own (pulseaudio, or
// PipeWire's where that is the machine's), with a null sink and a null
// source, and what the sound benchmarks measure through it: CPU time, and
// the moment sound first reaches the sink, heard on the sink's monitor.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "support/private_sound_server.h"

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

// CPU seconds so far of this process's threads, by thread name, from the
// scheduler's own count.
inline std::map<std::string, double> thread_cpu_seconds() {
  std::map<std::string, double> seconds;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm"), schedstat(task.path() / "schedstat");
    std::string name;
    double ns = 0;
    if (std::getline(comm, name) && schedstat >> ns) seconds[name] += ns / 1e9;
  }
  return seconds;
}

// The server lives in a private runtime directory for as long as the
// benchmarks run; every child started meanwhile talks to it.
class SoundServer {
 public:
  SoundServer() : server_("bench_sink", "bench_source") {
    for (const auto& [name, value] : server_.environment()) setenv(name.c_str(), value.c_str(), 1);
    running_ = server_.running();
  }
  bool running() const { return running_; }
  std::string file(const std::string& name) const { return server_.file(name); }
  // One more null sink beside bench_sink, for a peer to play into at the
  // same time; false when it cannot be made.
  bool add_null_sink(const std::string& name) {
    return running_ &&
           std::system(("pactl load-module module-null-sink sink_name=" + name + " >/dev/null 2>&1")
                           .c_str()) == 0;
  }

 private:
  testing_support::PrivateSoundServer server_;
  bool running_ = false;
};

inline SoundServer& sound_server() {
  static SoundServer server;
  return server;
}

// CPU seconds a child spent running `command` through the shell; negative
// when it failed.
inline double child_cpu_seconds(const std::string& command) {
  pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return cpu_seconds(usage);
}

// A sink's monitor, read in 5 ms fragments: the moment the first sample
// that is not silence arrives after `listen()`.
class SinkMonitor {
 public:
  explicit SinkMonitor(const std::string& sink = "bench_sink") {
    const std::string monitor = sink + ".monitor";
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(ends[1], STDOUT_FILENO);
      close(ends[0]);
      close(ends[1]);
      execlp("parec", "parec", "--raw", "--latency-msec=5", "--format=s16le", "--channels=1",
             "--rate=48000", "-d", monitor.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    fd_ = ends[0];
    reader_ = std::thread([this] {
      std::int16_t buffer[48];
      while (read(fd_, buffer, sizeof buffer) > 0) {
        if (!listening_.load()) continue;
        for (std::int16_t f : buffer)
          if (f > 64 || f < -64) {
            heard_at_ = std::chrono::steady_clock::now();
            listening_.store(false);
            heard_.store(true);
            break;
          }
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the stream under way
  }
  ~SinkMonitor() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    reader_.join();
    close(fd_);
  }
  void listen() {
    heard_.store(false);
    listening_.store(true);
  }
  // Seconds from `since` to the first sound, or a negative number when none
  // comes within two seconds.
  double seconds_to_sound(std::chrono::steady_clock::time_point since) const {
    for (int i = 0; i < 2000 && !heard_.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!heard_.load()) return -1;
    return std::chrono::duration<double>(heard_at_ - since).count();
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::thread reader_;
  std::atomic<bool> listening_{false}, heard_{false};
  std::chrono::steady_clock::time_point heard_at_;
};

}  // namespace bench_support
