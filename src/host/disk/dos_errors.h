#pragma once

#include <filesystem>

#include "pc/disk_files.h"

namespace host {

// The DOS error code for what this computer's file calls said (errno).
pc::DosError dos_error_of(int errno_value);

// A name that does not exist: "file not found" when its directory exists,
// else "path not found".
pc::DosError missing_file_error(const std::filesystem::path& path);

}  // namespace host
