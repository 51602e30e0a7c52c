#pragma once

#include <cstdint>

#include "core/scope_view.h"
#include "pc/pc.h"

namespace scope {

// The line from (X1, Y1) towards (X2, Y2) in the 640x200 frame, the start
// pixel included and the end pixel left out. x is a signed word, y unsigned.
void LINE(pc::Pc& pc, LineState& line);

// Lights pixel (x, y) by OR-ing its bit into the mode 6 frame at segment
// 0xB800; a point outside 640x200 is dropped. Its time is LINE's.
void PUT_PIXEL(pc::Pc& pc, std::uint16_t x, std::uint16_t y);

}  // namespace scope
