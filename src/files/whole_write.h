#pragma once

#include "pc/pc.h"

namespace files {

// A DOS write that must take everything: none, or the code that tells why
// not. A disk that took fewer bytes than it was given is full.
inline pc::DosError write_whole(pc::Pc& pc, std::uint16_t handle,
                                std::span<const std::uint8_t> from) {
  pc::DosResult written = pc.dos.write_file(handle, from);
  if (written.error != pc::DosError::none) return written.error;
  return written.value < from.size() ? pc::DosError::insufficient_disk_space : pc::DosError::none;
}

}  // namespace files
