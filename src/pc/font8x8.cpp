/*
 * Hands every character code the same shared, all-zero cell.
 */
#include "pc/font8x8.h"

namespace pc {

const Glyph& font8x8_glyph(std::uint8_t character) {
  static const Glyph blank{};
  (void)character;
  return blank;
}

}  // namespace pc
