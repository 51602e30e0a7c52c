#pragma once

// Reads text back from a 640x200 picture by matching each 8x8 cell against
// the font's printable characters; a cell that matches none reads as '?'.

#include <functional>
#include <string>

#include "pc/video_snapshot.h"

namespace testing_support {

using LitPixel = std::function<bool(int x, int y)>;

std::string graphics_text(const LitPixel& lit, int row, int column, int length);
std::string graphics_text(const pc::VideoSnapshot& screen, int row, int column, int length);

}  // namespace testing_support
