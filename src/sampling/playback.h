#pragma once

#include "core/program.h"

namespace sampling {

// Menu commands p and k: the segment window to the D/A converter, paced by DELAY.
void DUMP(core::Program& p);
// For the stream playback: BUFSIZE samples from address 0 in the play
// direction at DUMP's pace, with interrupts disabled.
void play_block(core::Program& p);
// The cycles the playback of one block takes.
pc::Cycles play_block_cycles(const core::SharedState& s);
// Menu command i: the segment window at a fixed pace, whatever RATE holds.
void FAST_DUMP(core::Program& p);

}  // namespace sampling
