#pragma once

#include <cstdint>

// The word measure's variables sit with the rest of the program's data, so
// that the Program aggregate holds them without reaching up into words/.

namespace words {

// FIND_PULSES's counts of one captured word.
struct WordMeasure {
  std::uint16_t POWER_P = 0;  // rises: a sample above the previous differing one
  std::uint16_t POWER_N = 0;  // falls: a sample below it
  std::uint16_t AVG_POW = 0;  // the word's measure: each count halved, then added
  std::uint8_t LAST_AD = 0;   // the previous differing sample; 1 at the start of a count
};

}  // namespace words
