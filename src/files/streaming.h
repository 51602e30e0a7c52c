#pragma once

#include "core/program.h"

namespace files {

// Menu command l: records block after block of BUFSIZE samples from address
// 0 and appends each to a new file, until a key waits after a block; the
// key stays for the menu.
void INF_REC(core::Program& p);
// Menu command m: reads a file in pieces of 65,535 bytes and plays BUFSIZE
// samples of each whole piece, until the file runs out.
void INF_PLAY(core::Program& p);

}  // namespace files
