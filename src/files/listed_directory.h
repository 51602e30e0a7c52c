#pragma once

#include <cstdint>
#include <span>

namespace files {

// A name read back from the listing names a file of the directory that was
// listed: the drive and directory of the pattern go in front of it, in a
// name buffer of FILENM's layout (text from byte 2, zero-terminated). An
// empty name stays empty, and a name that would not fit stays as it is.
void put_in_listed_directory(std::span<std::uint8_t> name_buffer,
                             std::span<const std::uint8_t> pattern_buffer);

}  // namespace files
