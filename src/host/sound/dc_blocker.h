#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace host {

// A first-order high-pass filter that takes the converter's offset out of
// the output, so that a held value, whatever it is, fades to silence.
class DcBlocker {
 public:
  explicit DcBlocker(double rate_hz, double cutoff_hz = 20.0)
      : pole_(std::exp(-2.0 * std::numbers::pi * cutoff_hz / rate_hz)) {}

  std::int16_t step(double x) {
    double y = x - last_x_ + pole_ * last_y_;
    last_x_ = x;
    last_y_ = y;
    return static_cast<std::int16_t>(std::clamp(std::lround(y), -32768L, 32767L));
  }

 private:
  double pole_;
  double last_x_ = 0, last_y_ = 0;
};

}  // namespace host
