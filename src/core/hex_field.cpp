#include "core/hex_field.h"

namespace core {

void CONV_WORD(HexField& field, std::uint16_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (int i = 0; i < 4; ++i) field.text[1 + i] = digits[(value >> (12 - 4 * i)) & 0xF];
}

}  // namespace core
