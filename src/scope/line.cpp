#include "scope/line.h"

#include <cstdlib>

namespace scope {

namespace {
constexpr std::int32_t x_scale = 32, y_scale = 128;
constexpr int x_shift = 5, y_shift = 7;
}  // namespace

void LINE(pc::Pc& pc, LineState& line) {
  // The scaled positions are carried in 32 bits so that a point far off the
  // frame stays far off instead of wrapping back into it; for every line on
  // the frame they hold exactly the 16-bit values.
  const std::int32_t x1 = static_cast<std::int16_t>(line.X1);
  const std::int32_t x2 = static_cast<std::int16_t>(line.X2);
  const std::int32_t y1 = line.Y1, y2 = line.Y2;
  const std::int32_t dx = x2 - x1, dy = y2 - y1;
  const std::int32_t abs_dx = std::abs(dx), abs_dy = std::abs(dy);
  std::int32_t incx = dx < 0 ? -x_scale : x_scale;
  std::int32_t incy = dy < 0 ? -y_scale : y_scale;
  std::int32_t number;
  if (abs_dx > abs_dy) {
    number = abs_dx;
    incy = dy * y_scale / abs_dx;
  } else {
    number = abs_dy;
    if (abs_dy != 0) incx = dx * x_scale / abs_dy;
  }
  line.INCX = static_cast<std::uint16_t>(incx);
  line.INCY = static_cast<std::uint16_t>(incy);
  line.NUMBER = static_cast<std::uint16_t>(number);
  // The whole line's time at once: no key or port is looked at while it is drawn.
  pc.clock.advance(pc::timing::line_setup +
                   static_cast<pc::Cycles>(number) * pc::timing::line_pixel);

  std::int32_t x = x1 * x_scale, y = y1 * y_scale;
  for (std::int32_t n = 0; n < number; ++n) {
    PUT_PIXEL(pc, static_cast<std::uint16_t>(x >> x_shift),
              static_cast<std::uint16_t>(y >> y_shift));
    x += incx;
    y += incy;
  }
  line.X1 = static_cast<std::uint16_t>(x);
  line.Y1 = static_cast<std::uint16_t>(y);
}

void PUT_PIXEL(pc::Pc& pc, std::uint16_t x, std::uint16_t y) {
  if (x >= pc::frame_width || y >= pc::frame_height) return;
  std::uint16_t offset = pc::frame_offset(x, y);
  std::uint8_t mask = static_cast<std::uint8_t>(1 << (7 - (x & 7)));
  pc.video.poke(offset, pc.video.peek(offset) | mask);
}

}  // namespace scope
