#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace scope {

// LINE's end points in and its stepping state out. X1 and Y1 come back as
// the scaled position one step past the last pixel (x * 32, y * 128).
struct LineState {
  std::uint16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::uint16_t INCX = 0, INCY = 0;  // signed steps of the scaled x and y
  std::uint16_t NUMBER = 0;          // pixels plotted
};

// The line from (X1, Y1) towards (X2, Y2) in the 640x200 frame, the start
// pixel included and the end pixel left out. x is a signed word, y unsigned.
void LINE(pc::Pc& pc, LineState& line);

// Lights pixel (x, y) by OR-ing its bit into the mode 6 frame at segment
// 0xB800; a point outside 640x200 is dropped. Its time is LINE's.
void PUT_PIXEL(pc::Pc& pc, std::uint16_t x, std::uint16_t y);

}  // namespace scope
