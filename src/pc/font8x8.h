#pragma once

#include <array>
#include <cstdint>

namespace pc {

// The 8x8 character cells the BIOS draws text with in graphics mode; bit 7
// of each row is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;
const Glyph& font8x8_glyph(std::uint8_t character);

}  // namespace pc
