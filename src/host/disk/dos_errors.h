#pragma once

#include "pc/disk_files.h"

namespace host {

// What a missing entry is to DOS: the file itself, or a folder on its path.
enum class Missing { file, folder };

// The DOS error code for what this computer's file calls said (errno),
// the one rule every DOS file service uses.
pc::DosError dos_error_of(int errno_value, Missing missing = Missing::file);

}  // namespace host
