/*
 * Translates the adapter's colours and attribute bytes into what a terminal can show. Deep
 * terminals go through the RGB table, shallow ones only reorder the colour number. A style's
 * colours remain CGA numbers, which terminal_colour turns into the terminal's own.
 */
#include "host/terminal/colours.h"

#include <array>
#include <limits>

namespace host::terminal {

namespace {
constexpr std::array<Rgb, 16> cga{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The ANSI colours are numbered with red and blue swapped.
constexpr std::array<int, 8> ansi_of_cga{0, 4, 2, 6, 1, 5, 3, 7};

// Takes 16-255 only; a lower index would reach before the level table. From 232 on come greys,
// below them a 6x6x6 cube: 196 is cube entry 180, levels 5, 0, 0, so pure red.
Rgb palette256(int index) {
  if (index >= 232) {
    auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  static constexpr std::array<std::uint8_t, 6> level{0, 95, 135, 175, 215, 255};
  int cube = index - 16;
  return {level[cube / 36], level[cube / 6 % 6], level[cube % 6]};
}

// Searches for the smallest squared RGB distance. Light grey AA AA AA gets 248, the grey 168 at
// distance 12, rather than the cube's 175 at 75.
int nearest_palette256(Rgb c) {
  // Entries 0-15 are left out: terminals let the user theme them.
  int best = 16;
  long best_distance = std::numeric_limits<long>::max();
  for (int i = 16; i < 256; ++i) {
    Rgb p = palette256(i);
    long dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
    long distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}
}  // namespace

Rgb cga_rgb(int colour) {
  return cga[colour & 15];
}

int terminal_colour(int colour, ColourDepth depth) {
  colour &= 15;
  switch (depth) {
    case ColourDepth::direct: {
      Rgb c = cga_rgb(colour);
      return c.r << 16 | c.g << 8 | c.b;
    }
    case ColourDepth::palette256:
      return nearest_palette256(cga_rgb(colour));
    case ColourDepth::sixteen:
      // Only the low three bits are reordered; the brightness bit stays. Bright red 12 becomes 1 +
      // 8 = 9.
      return ansi_of_cga[colour & 7] + (colour & 8);
    default:
      // Brightness is lost here; style_for_attribute carries it as bold instead.
      return ansi_of_cga[colour & 7];
  }
}

// Attribute 0x9E is foreground 14 on background 1, blinking. At eight colours it becomes bold 6 on
// 1; without colour, bold and reversed 7 on 0.
CellStyle style_for_attribute(std::uint8_t attribute, ColourDepth depth) {
  int foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
  CellStyle style{foreground, background};
  style.blink = (attribute & 0x80) != 0;
  if (depth == ColourDepth::eight || depth == ColourDepth::none) {
    style.bold = (foreground & 8) != 0;
    style.foreground &= 7;
  }
  if (depth == ColourDepth::none) {
    style.reverse = background != 0;
    style.foreground = 7;
    style.background = 0;
  }
  return style;
}

}  // namespace host::terminal
