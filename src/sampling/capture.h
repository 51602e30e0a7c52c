#pragma once

#include "core/program.h"

namespace sampling {

// The capture loop of READ and of word capture: BUFSIZE samples (0 meaning
// 65,536) from the selected A/D channel, DELAY before each read, stored
// from address 0 in the play direction, with interrupts disabled throughout.
void capture_samples(core::Program& p);

}  // namespace sampling
