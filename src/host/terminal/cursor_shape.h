#pragma once

#include <cstdint>

namespace host::terminal {

enum class CursorShape { hidden, underline, block };

// The terminal cursor for the adapter's cursor scan lines and position: a
// block when it covers half the character cell or more, else an underline;
// none when the disable bit is set, the lines are reversed, or the cursor
// is off the screen.
CursorShape cursor_shape(std::uint8_t start_line, std::uint8_t end_line, int row, int column);

}  // namespace host::terminal
