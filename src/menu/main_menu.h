#pragma once

#include "core/program.h"
#include "menu/dispatch_table.h"

namespace menu {

using core::Program;

// Entry point: the defaults, then the main loop until the program ends
// (through pc::MachineStop).
[[noreturn]] void START(Program& p);

// The four stations of the main loop.
void MAIN(Program& p);
void NON_CLR(Program& p, bool from_key_loop);
void GET_FUNCTION(Program& p, bool from_key_loop);
// Reads keys until one leads to a repaint or a status refresh.
Then READ_NXT_KEY(Program& p);

void CHNG_CHAN(Program& p);
void FUNC_ERR(Program& p);
[[noreturn]] void RET_TO_DOS(Program& p);

}  // namespace menu
