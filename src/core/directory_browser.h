#pragma once

#include <array>
#include <cstdint>

#include "core/file_names.h"

// The directory browser's variables sit with the rest of the program's
// data, so that the Program aggregate holds them without reaching up into
// the disk files.

namespace files {

struct DirectoryBrowser {
  // Where a delete keeps the pattern: FILENM's layout, byte 0 never written.
  std::array<std::uint8_t, 41> OLD_PTH{file_name_capacity};
  // The disk transfer area the searches fill: the search's own state, the
  // file found, its name from byte 30.
  std::array<std::uint8_t, 60> DTA{};
};

}  // namespace files
