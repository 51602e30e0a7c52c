#pragma once

#include <array>
#include <cstdint>

namespace menu {

extern const char MENU[];

struct ColourRectangle {
  std::uint8_t top, left, bottom, right, attribute;
};

// Filled in this order at every repaint, each over the ones before.
inline constexpr std::array<ColourRectangle, 7> menu_colours{{
    {0, 0, 4, 79, 0x09},    // banner box
    {4, 0, 5, 70, 0x02},    // status labels
    {5, 13, 5, 17, 0x0D},   // window length digits
    {5, 32, 5, 37, 0x0D},   // rate digits
    {5, 45, 5, 49, 0x0D},   // start digits
    {6, 0, 22, 79, 0x02},   // command list and highlight rows
    {23, 0, 24, 79, 0x0C},  // message rows
}};

}  // namespace menu
