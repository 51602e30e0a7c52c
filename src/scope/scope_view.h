#pragma once

#include <cstdint>

#include "scope/line.h"

namespace scope {

// The time-domain view's own variables; SCOPE sets the first three on entry.
struct ScopeView {
  std::uint16_t TBASE = 4;     // horizontal pixels per sample, at least 1
  std::uint16_t CURSOR_X = 1;  // cursor positions from 1, the trace's left end
  std::uint16_t CURSOR_O = 1;
  std::uint16_t X_VAL = 0, O_VAL = 0;  // the samples under the cursors
  std::uint16_t END_ADDR = 0;          // 1 + the samples taken after the first
  std::uint16_t B_LINE = 0;            // the grid line being drawn
  LineState line;
};

}  // namespace scope
