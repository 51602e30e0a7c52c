#pragma once

// A PulseAudio-protocol server of the benchmarks' own (pulseaudio, or
// PipeWire's where that is the machine's), with a null sink and a null
// source, and the moment sound reaches a sink, heard on the sink's monitor.
//
// Each sink's monitor is held from its first use to the end of the run: a
// monitor started just before an event hears whatever block the idle null
// sink rendered last (up to 2 s of it), for every client alike, and the
// held one also keeps the sink at its low latency throughout.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/private_sound_server.h"

namespace bench_support {

using Clock = std::chrono::steady_clock;

// A sink's monitor, read in 5 ms fragments: when sound (a sample beyond a
// small threshold) last came, and the first that comes after `listen()`.
class SinkMonitor {
 public:
  explicit SinkMonitor(const std::string& sink) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(ends[1], STDOUT_FILENO);
      close(ends[0]);
      close(ends[1]);
      const std::string monitor = sink + ".monitor";
      execlp("parec", "parec", "--raw", "--latency-msec=5", "--format=s16le", "--channels=1",
             "--rate=48000", "-d", monitor.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    fd_ = ends[0];
    if (pid_ < 0) return;
    reader_ = std::thread([this] { read_until_closed(); });
    std::unique_lock lock(mutex_);
    running_ = changed_.wait_for(lock, std::chrono::seconds(3), [this] { return streaming_; });
  }
  ~SinkMonitor() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  SinkMonitor(const SinkMonitor&) = delete;
  SinkMonitor& operator=(const SinkMonitor&) = delete;

  // The monitor's stream delivers.
  bool running() const { return running_; }
  // Waits until the sink has been silent for `quiet`, for at most `limit`;
  // false if it never was.
  bool wait_for_quiet(std::chrono::milliseconds quiet,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = Clock::now() + limit;
    std::unique_lock lock(mutex_);
    while (Clock::now() - last_sound_ < quiet) {
      if (Clock::now() > deadline) return false;
      changed_.wait_until(lock, std::min(deadline, last_sound_ + quiet));
    }
    return true;
  }
  // When sound last came.
  Clock::time_point last_sound() {
    std::lock_guard lock(mutex_);
    return last_sound_;
  }
  void listen() {
    std::lock_guard lock(mutex_);
    heard_ = false;
    listening_ = true;
  }
  // Seconds from `since` to the first sound after listen(), or a negative
  // number when none comes within `limit`.
  double seconds_to_sound(Clock::time_point since,
                          std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    std::unique_lock lock(mutex_);
    const bool heard = changed_.wait_for(lock, limit, [this] { return heard_; });
    listening_ = false;
    return heard ? std::chrono::duration<double>(heard_at_ - since).count() : -1;
  }

 private:
  void read_until_closed() {
    std::int16_t samples[240];  // 5 ms
    std::size_t have = 0;       // bytes
    auto* bytes = reinterpret_cast<char*>(samples);
    for (ssize_t n; (n = read(fd_, bytes + have, sizeof samples - have)) > 0;) {
      have += static_cast<std::size_t>(n);
      const std::size_t whole = have / 2;
      bool loud = false;
      for (std::size_t i = 0; i < whole && !loud; ++i) loud = samples[i] > 64 || samples[i] < -64;
      const auto now = Clock::now();
      {
        std::lock_guard lock(mutex_);
        streaming_ = true;
        if (loud) {
          last_sound_ = now;
          if (listening_ && !heard_) {
            heard_at_ = now;
            heard_ = true;
          }
        }
      }
      changed_.notify_all();
      // An odd byte waits for its partner.
      if (have % 2 == 1) bytes[0] = bytes[have - 1];
      have %= 2;
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool running_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool streaming_ = false, listening_ = false, heard_ = false;
  Clock::time_point last_sound_{}, heard_at_{};
};

// The server lives in a private runtime directory for as long as the
// benchmarks run; every child started meanwhile talks to it. The null
// sink's monitor starts with it.
class SoundServer {
 public:
  static constexpr const char* sink = "bench_sink";
  static constexpr const char* source = "bench_source";

  SoundServer() : server_(sink, source) {
    for (const auto& [name, value] : server_.environment()) setenv(name.c_str(), value.c_str(), 1);
    running_ = server_.running() && monitor().running();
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
  // The monitor of a sink of this server, held from the first call on.
  SinkMonitor& monitor(const std::string& of_sink = sink) {
    std::unique_ptr<SinkMonitor>& held = monitors_[of_sink];
    if (!held) held = std::make_unique<SinkMonitor>(of_sink);
    return *held;
  }

 private:
  testing_support::PrivateSoundServer server_;
  std::map<std::string, std::unique_ptr<SinkMonitor>> monitors_;  // go before the server
  bool running_ = false;
};

inline SoundServer& sound_server() {
  static SoundServer server;
  return server;
}

}  // namespace bench_support
