/*
 * Resizes a frame by giving each result row and column a span of frame pixels. The frame rows of a
 * result row are first merged into one unpacked line, then each result pixel looks for a lit pixel
 * within its columns of that line.
 */
#include "host/terminal/bitmap.h"

#include <algorithm>

namespace host::terminal {

namespace {
// The frame pixels [first, last) that pool into each of `size` result pixels.
struct Span {
  int first, last;
};
// When shrinking, each span ends where the next begins, so no pixel is missed: 200 pixels into 3
// give 0-66, 66-133 and 133-200, ends excluded. When growing, a span can come out empty and is
// widened to one pixel.
std::vector<Span> spans(int size, int frame_size) {
  std::vector<Span> out(size);
  for (int i = 0; i < size; ++i) {
    int first = static_cast<int>(static_cast<long>(i) * frame_size / size);
    int last = static_cast<int>(static_cast<long>(i + 1) * frame_size / size);
    out[i] = {first, std::max(last, first + 1)};
  }
  return out;
}
}  // namespace

Bitmap scale_frame(const pc::VideoSnapshot& frame, int width, int height) {
  Bitmap out{std::max(width, 0), std::max(height, 0), {}};
  out.lit.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  // Negative sizes were raised to 0 above; such a bitmap has no pixels to address.
  if (out.width == 0 || out.height == 0) return out;
  std::vector<Span> columns = spans(out.width, pc::frame_width);
  std::vector<Span> rows = spans(out.height, pc::frame_height);
  std::vector<std::uint8_t> pooled_row(pc::frame_width);
  for (int y = 0; y < out.height; ++y) {
    std::fill(pooled_row.begin(), pooled_row.end(), 0);
    bool any = false;
    for (int source = rows[y].first; source < rows[y].last; ++source) {
      const std::uint8_t* bytes = &frame.memory[pc::frame_offset(0, source)];
      for (int b = 0; b < pc::frame_width / 8; ++b) {
        if (bytes[b] == 0) continue;
        any = true;
        // The highest bit is the leftmost pixel: 0x80 lights the first of the eight.
        for (int bit = 0; bit < 8; ++bit) pooled_row[b * 8 + bit] |= (bytes[b] >> (7 - bit)) & 1;
      }
    }
    // A dark row is already right, as the bitmap starts out all zero.
    if (!any) continue;
    std::uint8_t* target = &out.lit[static_cast<std::size_t>(y) * out.width];
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t* first = &pooled_row[columns[x].first];
      target[x] = std::any_of(first, first + (columns[x].last - columns[x].first),
                              [](std::uint8_t p) { return p != 0; });
    }
  }
  return out;
}

}  // namespace host::terminal
