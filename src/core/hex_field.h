#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "pc/pc.h"

namespace core {

// MSG13: a blank, four upper-case hex digits and a blank, '$'-terminated.
struct HexField {
  std::array<char, 7> text{' ', ' ', ' ', ' ', ' ', ' ', '$'};
  const char* c_str() const { return text.data(); }
};

void CONV_WORD(HexField& field, std::uint16_t value);

// A number to show and the screen position of its field.
struct HexAt {
  std::uint16_t value, position;
};

// Each number in turn through MSG13: CONV_WORD, LOCATE, print.
void print_hex_fields(pc::Pc& pc, HexField& MSG13, std::initializer_list<HexAt> fields);

}  // namespace core
