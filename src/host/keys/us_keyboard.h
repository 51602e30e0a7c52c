#pragma once

#include <optional>
#include <string_view>

#include "pc/key.h"

namespace host {

// The key a PC keyboard with the US layout gives for a typed character:
// ASCII with its scan code, control characters as Ctrl and the named keys,
// other characters as their CP437 code (no scan code).
std::optional<pc::Key> key_for_character(char32_t c);

// A named key: Enter, Esc, Backspace, Tab, Up, Down, Left, Right, Home,
// End, PgUp, PgDn, Ins, Del, F1-F10, KP+, KP-, KP*, KPEnter (the enhanced
// keyboard's keypad Enter), Ctrl-A..Ctrl-Z,
// Alt-A..Alt-Z, lt.
std::optional<pc::Key> key_for_name(std::string_view name);

// The scan code of a letter key, for Ctrl and Alt combinations.
std::uint8_t letter_scan_code(char letter);

}  // namespace host
