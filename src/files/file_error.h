#pragma once

#include "core/program.h"

namespace files {

// The message for a DOS error code at (5, 0), then a wait for a key, which
// is consumed.
void ERROR(core::Program& p, pc::DosError code);

}  // namespace files
