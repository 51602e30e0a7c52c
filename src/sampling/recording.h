#pragma once

#include "core/program.h"

namespace sampling {

// Menu commands r and g: BUFSIZE samples from the selected A/D channel,
// paced by DELAY, stored from address 0 in the play direction.
void READ(core::Program& p);
// READ's capture without its prompt, for the stream recording: the channel
// selected, then BUFSIZE samples with interrupts disabled.
void capture_block(core::Program& p);
// The cycles the capture of one block takes.
pc::Cycles capture_block_cycles(const core::SharedState& s);
// Menu command h: BUFSIZE samples through the AD573 at a fixed pace.
void HIGH_SPEED(core::Program& p);

}  // namespace sampling
