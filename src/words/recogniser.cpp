/*
 * Tells two spoken words apart by a single number, AVG_POW. TRAIN keeps one such measure per word
 * in p.state, and GUESS_WORD sets each new capture against both, so its answers depend on earlier
 * training.
 */
#include "words/recogniser.h"

#include "console/console.h"
#include "words/get_word.h"
#include "words/level_changes.h"
#include "words/messages.h"

namespace words {

int guessed_word(std::uint16_t AVG_1, std::uint16_t AVG_2, std::uint16_t AVG_POW) {
  auto above = [AVG_POW](std::uint16_t low, std::uint16_t high) {
    // The smaller measure is passed first, so the difference can't wrap: 100 and 201 give 100 + 50
    // = 150, and 150 itself is not above.
    auto midpoint = static_cast<std::uint16_t>(low + static_cast<std::uint16_t>(high - low) / 2);
    return static_cast<std::int16_t>(AVG_POW) > static_cast<std::int16_t>(midpoint);
  };
  if (AVG_1 >= AVG_2) return above(AVG_2, AVG_1) ? 1 : 2;
  return above(AVG_1, AVG_2) ? 2 : 1;
}

void TRAIN(core::Program& p) {
  p.state.BUFSIZE = 0x2FFF;
  for (std::uint16_t* trained : {&p.state.AVG_1, &p.state.AVG_2}) {
    console::CLR_SCRN(p.pc);
    GET_WORD(p);
    FIND_PULSES(p);
    PRINT_ENG(p);
    *trained = p.words.AVG_POW;
  }
}

void GUESS_WORD(core::Program& p) {
  console::CLR_SCRN(p.pc);
  do {
    GET_WORD(p);
    FIND_PULSES(p);
    console::CLR_SCRN(p.pc);
    console::LOCATE(p.pc, 0x0400);
    console::print(
        p.pc, guessed_word(p.state.AVG_1, p.state.AVG_2, p.words.AVG_POW) == 1 ? MSG21 : MSG22);
  } while (p.pc.dos.key_waiting() != 0xFF);
}

}  // namespace words
