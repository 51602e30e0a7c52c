#pragma once

// The folders of one soak run. The program starts in `work`, which holds a
// few sample files; `drive` is a DOS drive of its own; everything else under
// `root` must come out of the run as it went in. The harness's own files
// (the key script, the dump, the outputs) lie in `io`, beside `root`.

#include <filesystem>
#include <random>
#include <string_view>

namespace soak {

// The drive letter `--drive` gives `drive`.
inline constexpr char drive_letter = 'D';

struct Sandbox {
  std::filesystem::path base;  // removed with the run
  std::filesystem::path io, root, work, drive;

  // Lays out the folders with fresh sample files; the contents vary with `random`.
  static Sandbox make(const std::filesystem::path& base, std::mt19937_64& random);
};

}  // namespace soak
