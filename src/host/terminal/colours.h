#pragma once

#include <cstdint>

namespace host::terminal {

// How many colours the terminal can show.
enum class ColourDepth { none, eight, sixteen, palette256, direct };

struct Rgb {
  std::uint8_t r, g, b;
};

// The colour adapter's sixteen colours.
Rgb cga_rgb(int colour);

// The terminal's number for a CGA colour (0-15) at a depth of eight or more:
// the nearest of the 256-colour palette's fixed entries, or the colour itself.
int terminal_colour(int colour, ColourDepth depth);

// How a cell's attribute byte shows on the terminal.
struct CellStyle {
  int foreground, background;  // CGA colours, as far as the depth can show them
  bool bold = false;           // brightness where there is no bright colour
  bool blink = false;
  bool reverse = false;  // a coloured background on a terminal without colour
  bool operator==(const CellStyle&) const = default;
};
CellStyle style_for_attribute(std::uint8_t attribute, ColourDepth depth);

}  // namespace host::terminal
