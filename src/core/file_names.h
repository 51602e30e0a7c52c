#pragma once

#include <array>
#include <cstdint>

// The disk files' variables sit with the rest of the program's data, so
// that the Program aggregate holds them without reaching up into files/.

namespace files {

// FILENM's capacity byte: 18 characters and the closing carriage return.
inline constexpr std::uint8_t file_name_capacity = 19;

struct FileNames {
  // DOS buffered-input layout: capacity, count typed, then the name,
  // zero-terminated from byte 2.
  std::array<std::uint8_t, 41> FILENM{file_name_capacity};
  std::uint16_t FILEHN = 0;  // the stream file's DOS handle while a stream runs

  const std::uint8_t* name() const { return FILENM.data() + 2; }
};

}  // namespace files
