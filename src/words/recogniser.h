#pragma once

#include <cstdint>

#include "core/program.h"

namespace words {

// The trained word a measure is nearer to (1 or 2), by the midpoint between
// the two trained measures: the difference and its halving unsigned, the
// comparison with the midpoint signed; a measure equal to the midpoint goes
// to the word with the lower trained measure (word 2 when they are equal).
int guessed_word(std::uint16_t AVG_1, std::uint16_t AVG_2, std::uint16_t AVG_POW);

// Menu command t: BUFSIZE = 0x2FFF, then two spoken words, their counts
// shown, their measures kept as AVG_1 and AVG_2.
void TRAIN(core::Program& p);

// Menu command a: word after word, says which trained word it was; returns
// when a key waits after an answer, leaving that key for the menu.
void GUESS_WORD(core::Program& p);

}  // namespace words
