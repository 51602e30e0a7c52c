#pragma once

// What the benchmarks that measure realtime sound share: the CPU time of
// this process and of a peer's, and a sound server of their own.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bench_support {

inline double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A pulseaudio server of our own with a null sink and a null source, in a
// private runtime directory, for as long as the benchmarks run.
class SoundServer {
 public:
  SoundServer() {
    char pattern[] = "/tmp/quillmere-bench-pulse-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (dir_ + "/pulse").c_str(), 1);
    setenv("HOME", dir_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    running_ = std::system(
                   "pulseaudio --daemonize --exit-idle-time=-1 -n "
                   "--load=module-native-protocol-unix "
                   "--load='module-null-sink sink_name=bench_sink' "
                   "--load='module-null-source source_name=bench_source max_latency_msec=20' "
                   ">/dev/null 2>&1 && pactl set-default-source bench_source") == 0;
  }
  ~SoundServer() {
    if (running_) std::system("pulseaudio --kill >/dev/null 2>&1");
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  bool running() const { return running_; }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  // One more null sink beside bench_sink, for a peer to play into at the
  // same time; false when it cannot be made.
  bool add_null_sink(const std::string& name) {
    return running_ &&
           std::system(("pactl load-module module-null-sink sink_name=" + name + " >/dev/null 2>&1")
                           .c_str()) == 0;
  }

 private:
  std::string dir_;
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
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace bench_support
