#pragma once

#include <string>
#include <string_view>

namespace host {

// Text from outside (a file name) made safe to show on the terminal: every
// character that prints stays, every control character becomes "\xHH" (or
// "\u{HHHH}"), and every byte that is not UTF-8 becomes "\xHH" by itself.
// Text that is visible already comes back unchanged.
std::string visible_text(std::string_view bytes);

// How many terminal columns visible text takes.
int columns_of(std::string_view visible);

// Visible text cut after at most `columns`.
std::string cut_to_columns(std::string_view visible, int columns);

// Visible text cut to at most `columns`: its start and end with "…"
// between, so that a long file name keeps its extension.
std::string shortened(std::string_view visible, int columns);

}  // namespace host
