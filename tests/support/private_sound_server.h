#pragma once

// A PulseAudio-protocol server of a test's (or a benchmark's) own, in a
// private runtime folder under the temp dir, with a null sink and a null
// source: what is played into the sink can be heard on its monitor. It is
// pulseaudio where that is installed, else PipeWire's pipewire-pulse, never
// the desktop's own server (scripts/private-sound-server). Clients find it
// through environment().

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class PrivateSoundServer {
 public:
  explicit PrivateSoundServer(const std::string& sink,
                              const std::string& source = "quillmere_source")
      : sink_(sink) {
    char pattern[] = "/tmp/quillmere-pulse-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    // libpulse keeps an allocation past SDL's quit (SDL 2.26): the
    // library's leak, kept out of a sanitized program's report.
    if (FILE* suppressions = std::fopen(file("leaks.supp").c_str(), "w")) {
      std::fputs("leak:libpulse.so\n", suppressions);
      std::fclose(suppressions);
    }
    running_ = script("start '" + dir_ + "' " + sink + " " + source) == 0;
  }
  ~PrivateSoundServer() {
    if (running_) script("stop '" + dir_ + "'");
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  bool running() const { return running_; }
  // A client's short silence, which wakes the idle null sink: a fresh one
  // takes a new stream's first period and then nothing for about 2 s.
  std::string sink_waking_command() const {
    return "head -c 9600 /dev/zero | pacat --raw --format=s16le --channels=1 --rate=48000 -d " +
           sink_;
  }
  int wake_sink() const { return command(sink_waking_command()); }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  // What a client of this server needs, SDL's choice of driver included
  // (and the sanitizer's list of the library's leaks).
  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"XDG_RUNTIME_DIR", dir_},
            {"PULSE_RUNTIME_PATH", dir_ + "/pulse"},
            {"HOME", dir_},
            {"SDL_AUDIODRIVER", "pulseaudio"},
            {"LSAN_OPTIONS", "suppressions=" + file("leaks.supp") + ":print_suppressions=0"}};
  }
  // Runs `shell_command` as a client of this server; its exit status.
  int command(const std::string& shell_command) const {
    std::string line = "export";
    for (const auto& [name, value] : environment()) line += " " + name + "='" + value + "'";
    return std::system((line + "; " + shell_command).c_str());
  }

 private:
  static int script(const std::string& arguments) {
    return std::system(
        (QUILLMERE_SOURCE_DIR "/scripts/private-sound-server " + arguments + " >/dev/null 2>&1")
            .c_str());
  }

  std::string sink_;
  std::string dir_;
  bool running_ = false;
};

}  // namespace testing_support
