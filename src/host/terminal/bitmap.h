#pragma once

#include <cstdint>
#include <vector>

#include "pc/video_snapshot.h"

namespace host::terminal {

// A two-colour picture, one byte per pixel (non-zero: lit), row by row.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> lit;
  bool at(int x, int y) const { return lit[static_cast<std::size_t>(y) * width + x] != 0; }
};

// The 640x200 frame at another size. Shrinking pools: a pixel of the result
// is lit when any frame pixel of its area is, so no one-pixel line vanishes;
// growing repeats pixels.
Bitmap scale_frame(const pc::VideoSnapshot& frame, int width, int height);

}  // namespace host::terminal
