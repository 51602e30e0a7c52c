/*
 * Formats 16-bit numbers as hex in one shared field, overwritten for each number in turn, and
 * prints it at each number's position.
 */
#include "core/hex_field.h"

#include "console/console.h"

namespace core {

void CONV_WORD(HexField& field, std::uint16_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  // 0x1A2F shifted by 12, 8, 4 and 0 gives 1, A, 2, F; the outer blanks and the '$' stay.
  for (int i = 0; i < 4; ++i) field.text[1 + i] = digits[(value >> (12 - 4 * i)) & 0xF];
}

void print_hex_fields(pc::Pc& pc, HexField& MSG13, std::initializer_list<HexAt> fields) {
  for (HexAt field : fields) {
    CONV_WORD(MSG13, field.value);
    console::LOCATE(pc, field.position);
    console::print(pc, MSG13.c_str());
  }
}

}  // namespace core
