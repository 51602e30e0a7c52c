#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host {

// libsndfile gives every format as -1.0..1.0 (floats as they are, possibly
// beyond): 128 steps each side, so that an 8-bit file keeps its bytes; the
// rest is clipped to 0..255.
inline std::uint8_t to_unsigned_8(double x) {
  if (std::isnan(x)) return 128;
  double level = std::floor(x * 128.0 + 128.0);
  return static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
}

}  // namespace host
