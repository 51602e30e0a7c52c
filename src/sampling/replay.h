#pragma once

#include "core/program.h"

namespace sampling {

// Menu command z: the segment window to the D/A converter pass after pass,
// while keys move and resize the window, change RATE or open the view;
// any other key ends it.
void DUMP_CONT(core::Program& p);

}  // namespace sampling
