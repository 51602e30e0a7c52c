#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/timing.h"

namespace host {

// How the emulated PC meets this computer; the program's own settings are
// never read from anywhere.
struct Options {
  std::string input = "sound";  // sound, silence or an audio file
  std::string input2;           // channel 2 from another file
  bool input_loop = false;      // a file input repeats from its start
  // Each fed from the one converter: sound or a WAV file; none for --output=none.
  std::vector<std::string> outputs = {"sound"};
  bool input_given = false, output_given = false;
  int output_rate_hz = 48000;
  std::string da_log;
  std::optional<pc::Speed> speed;  // default: realtime with a terminal, max with --keys
  double cpu_hz = pc::timing::default_clock_hz;
  std::string keys;
  std::string screen_dump;
  std::optional<double> max_seconds;
  std::map<char, std::string> drives;  // DOS drive letter -> directory
  bool help = false, version = false;

  bool outputs_sound() const {
    for (const std::string& o : outputs)
      if (o == "sound") return true;
    return false;
  }
};

// The ranges of the numbers: a clock a user can watch, and times whose
// cycle counts stay far inside 64 bits.
inline constexpr double min_cpu_mhz = 0.5, max_cpu_mhz = 1000;
inline constexpr double max_run_seconds = 1e6;

// Throws std::invalid_argument with a message for the user; an unknown
// option's message carries the usage.
Options parse_command_line(const std::vector<std::string>& arguments);

}  // namespace host
