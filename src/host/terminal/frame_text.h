#pragma once

#include <string>
#include <vector>

#include "pc/video_snapshot.h"

namespace host::terminal {

// Text the BIOS (or anything else) left in the 640x200 frame: a run of 8x8
// cells of one text row, each holding exactly a printable glyph of the PC's
// font, single blank cells between words kept as spaces.
struct FrameText {
  int row = 0, column = 0;  // of the first cell, in the 80x25 grid of cells
  std::string text;
  bool operator==(const FrameText&) const = default;
};

std::vector<FrameText> frame_text(const pc::VideoSnapshot& frame);

// The frame without the cells of `texts`: what is left to draw as dots.
pc::VideoSnapshot without_text(const pc::VideoSnapshot& frame, const std::vector<FrameText>& texts);

}  // namespace host::terminal
