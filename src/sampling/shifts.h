#pragma once

#include "core/program.h"

namespace sampling {

// Key 5: BUFSIZE - 0x100 samples move 257 places toward address 0.
void R_SHIFT(core::Program& p);
// Key 6: BUFSIZE - 0x100 samples move 256 places toward higher addresses.
void L_SHIFT(core::Program& p);

}  // namespace sampling
