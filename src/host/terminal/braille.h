#pragma once

#include <vector>

#include "pc/video_snapshot.h"

namespace host::terminal {

// The frame as braille characters, `rows` x `columns` of them row by row:
// each character holds 2x4 dots, and a dot is lit when any pixel of its
// area is.
std::vector<char32_t> braille_frame(const pc::VideoSnapshot& frame, int rows, int columns);

// A cell of the frame on a terminal without pixel graphics.
struct FrameCell {
  char32_t glyph = 0x2800;
  bool text = false;  // a character of the frame's text, not dots
  bool operator==(const FrameCell&) const = default;
};

// The frame as braille dots with its text (see frame_text.h) as characters,
// so that readouts stay readable however coarse the dots are. A text starts
// in the cell where its first 8x8 cell begins, on the row that holds the
// middle of its cells; at 80x25 each 8x8 cell is one terminal cell.
std::vector<FrameCell> readable_frame(const pc::VideoSnapshot& frame, int rows, int columns);

}  // namespace host::terminal
