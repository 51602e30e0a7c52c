#pragma once

#include "pc/machine_stop.h"

namespace host {

// The status the process ends with for the reason its run ended.
int exit_status(const pc::MachineStop& stop);

// A run whose outputs could not all be written.
inline constexpr int output_failed_status = 1;
// A run refused before it started (its options or their files), or whose
// screen dump could not be written.
inline constexpr int refused_status = 2;

}  // namespace host
