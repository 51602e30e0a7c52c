#pragma once

#include "core/program.h"

namespace files {

// Menu command j (and the end of g): asks for a name and writes the segment
// window to it as raw samples, in ascending address order from START_ADDR.
void SAVE(core::Program& p);
// Reads the file named in FILENM into the buffer from address 0, at most
// 65,535 bytes, and makes their number BUFSIZE.
void LOAD(core::Program& p);

}  // namespace files
