#pragma once

#include <vector>

#include "pc/video_snapshot.h"

namespace host::terminal {

// The frame as braille characters, `rows` x `columns` of them row by row:
// each character holds 2x4 dots, and a dot is lit when any pixel of its
// area is.
std::vector<char32_t> braille_frame(const pc::VideoSnapshot& frame, int rows, int columns);

}  // namespace host::terminal
