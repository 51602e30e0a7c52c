#pragma once

// The main menu's own texts, '$'-terminated.

#include "files/messages.h"

namespace menu {

inline constexpr char MSG8[] = "Select A/D Channel to read (1,2)$";
using files::ERR1;  // DOS's message for code 1 is the menu's for a key without a command

}  // namespace menu
