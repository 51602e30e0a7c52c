#pragma once

// What must hold after every soak run, each check returning what is wrong
// ("" when nothing is).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace soak {

// A text dump (25 rows of 80 glyphs of the PC's character set, an empty
// line, 25 rows of 160 hex digits, the cursor line) or a 640x200 PNG.
std::string check_screen_dump(const std::filesystem::path& dump);

// A RIFF WAV of 8-bit mono samples at `rate_hz` whose sizes match the file;
// its frame count goes to `frames`.
std::string check_wav(const std::filesystem::path& wav, int rate_hz, std::uint64_t& frames);

// "# clock HZ", then "CYCLE VALUE" lines, cycles never going back, values
// bytes; the last cycle goes to `last_cycle`.
std::string check_da_log(const std::filesystem::path& log, double clock_hz,
                         std::uint64_t& last_cycle);

// Every file and folder under a root, with its size, time and contents
// hashed, except under the folders named as free to change.
class TreeSnapshot {
 public:
  TreeSnapshot(const std::filesystem::path& root,
               const std::vector<std::filesystem::path>& free_to_change);
  // What differs in `after`, one line per path.
  std::string changes_in(const TreeSnapshot& after) const;

 private:
  std::map<std::string, std::string> entries_;  // relative path -> its description
};

}  // namespace soak
