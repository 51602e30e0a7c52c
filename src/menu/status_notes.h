#pragma once

#include <string>

#include "core/program.h"

namespace menu {

// What the menu's screen does not show, for the status line while the menu
// waits: the pace of p at the current RATE and the fixed one of i, the play
// direction and the input channel.
std::string menu_note(const core::Program& p);

// Told when Ctrl-C has stopped a command and the menu is back.
inline constexpr const char* stopped_note = "stopped \u2014 Ctrl-C at the menu quits";

}  // namespace menu
