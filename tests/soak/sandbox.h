#pragma once

// The folders of one soak run. The program starts in `work`, which holds a
// few sample files, two folders below `root`, where the typed names may
// change anything; `drive` is a DOS drive inside `root`. The harness's own
// files (the key script, the dump, the outputs) lie in `io`; whatever else
// is in `base` must come out of the run as it went in.

#include <sys/types.h>
#include <filesystem>
#include <random>
#include <string_view>

namespace soak {

// The drive letter `--drive` gives `drive`.
inline constexpr char drive_letter = 'D';

struct Sandbox {
  std::filesystem::path base;  // removed with the run
  std::filesystem::path io, root, work, drive;

  // Lays out the folders with fresh sample files; the contents vary with
  // `random`. `owner` is given `root` and `io`.
  static Sandbox make(const std::filesystem::path& base, std::mt19937_64& random, uid_t owner);
};

}  // namespace soak
