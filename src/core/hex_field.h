#pragma once

#include <array>
#include <cstdint>

namespace core {

// MSG13: a blank, four upper-case hex digits and a blank, '$'-terminated.
struct HexField {
  std::array<char, 7> text{' ', ' ', ' ', ' ', ' ', ' ', '$'};
  const char* c_str() const { return text.data(); }
};

void CONV_WORD(HexField& field, std::uint16_t value);

}  // namespace core
