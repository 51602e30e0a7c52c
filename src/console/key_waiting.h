#pragma once

#include "pc/pc.h"

namespace console {

// Whether a key waits in the BIOS keyboard buffer, read straight from its
// head and tail pointers with interrupts disabled; the key stays there.
bool key_waiting_direct(pc::Pc& pc);

}  // namespace console
