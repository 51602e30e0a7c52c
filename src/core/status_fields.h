#pragma once

// The status fields behind the labels "Buffer Size:", "Sample Rate:" and
// "Start:", which the main menu and the segment replay both carry on row 5.

#include "core/program.h"

namespace core {

// The window length, RATE and START_ADDR as hex fields. Changes nothing but
// the fields, MSG13 and the cursor position.
void PRINT_SIZE(Program& p);

}  // namespace core
