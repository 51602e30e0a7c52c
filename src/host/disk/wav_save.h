#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/disk/replacing_file.h"

namespace host {

// Whether a save under this DOS name is a WAV file: the name ends in .WAV,
// in any case. Every other name gets the raw bytes alone.
bool names_wav(std::string_view dos_name);

// A sample file saved as WAV: a header for 8-bit unsigned mono samples at
// one rate, then exactly the bytes the program writes, the header counting
// them after every write, so that a stream recorded block by block is a
// whole WAV file after each block. Past 4 GiB it becomes RF64. The calls
// return 0 or an errno value, as ReplacingFile's do.
class WavSave {
 public:
  explicit WavSave(std::uint32_t rate_hz) : rate_hz_(rate_hz) {}

  // The header for no samples yet.
  int begin(ReplacingFile& file);
  // All of `from` after the samples before, then the header for them all.
  int write(ReplacingFile& file, std::span<const std::uint8_t> from);

 private:
  std::uint32_t rate_hz_;
  std::uint64_t data_bytes_ = 0;
};

}  // namespace host
