#pragma once

#include "core/program.h"

namespace files {

// The name-entry screen: asks for a file name and leaves it in FILENM,
// zero-terminated from byte 2. Rows 5 and 6 stay ready for ERROR.
void F_FILE(core::Program& p);

}  // namespace files
