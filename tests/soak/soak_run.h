#pragma once

// One soak run: a fresh sandbox, a random key script and random host
// options, the program run on them, and every check after it.

#include <cstdint>
#include <filesystem>
#include <string>

namespace soak {

struct RunSettings {
  std::string binary;
  std::filesystem::path scratch;  // runs make their sandboxes below it
  std::size_t keys_per_run = 600;
  double max_emulated_seconds = 300;
  int timeout_seconds = 120;         // of wall time: longer is a hang
  bool input_loop = false;           // the binary knows --input-loop
  std::uint64_t repeat_one_in = 16;  // runs made twice to see the same outputs
};

struct RunOutcome {
  enum class Ending { whole_script, time_limit, ended_early, failed };
  Ending ending = Ending::failed;
  std::size_t keys = 0;        // in the script
  std::size_t keys_typed = 0;  // by the end of the run
  std::string failure;         // what went wrong, with the program's stderr
  std::filesystem::path sandbox;
};

// Runs once with everything drawn from `seed`; the same seed makes the same
// run. The sandbox is removed unless the run failed or `keep` is set.
RunOutcome soak_run(const RunSettings& settings, std::uint64_t seed, bool keep = false);

}  // namespace soak
