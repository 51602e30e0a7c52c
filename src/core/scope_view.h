#pragma once

#include <cstdint>

// The view's variables sit with the rest of the program's data, so that
// the Program aggregate holds them without reaching up into the view.

namespace scope {

// LINE's end points in and its stepping state out. X1 and Y1 come back as
// the scaled position one step past the last pixel (x * 32, y * 128).
struct LineState {
  std::uint16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::uint16_t INCX = 0, INCY = 0;  // signed steps of the scaled x and y
  std::uint16_t NUMBER = 0;          // pixels plotted
};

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
