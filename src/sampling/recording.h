#pragma once

#include "core/program.h"

namespace sampling {

// Menu commands r and g: BUFSIZE samples from the selected A/D channel,
// paced by DELAY, stored from address 0 in the play direction.
void READ(core::Program& p);
// Menu command h: BUFSIZE samples through the AD573 at a fixed pace.
void HIGH_SPEED(core::Program& p);

}  // namespace sampling
