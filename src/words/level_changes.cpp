/*
 * Measures a captured word by how often its level changes from one sample to the next. FIND_PULSES
 * leaves its totals in p.words, where PRINT_ENG reads them, so it has to run first.
 */
#include "words/level_changes.h"

#include "console/console.h"
#include "words/messages.h"

namespace words {

namespace {
// An arithmetic shift right: a count from 32,768 up reads as negative and
// halves to a negative number.
std::uint16_t halved(std::uint16_t count) {
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(count) >> 1);
}
}  // namespace

void FIND_PULSES(core::Program& p) {
  const core::SharedState& s = p.state;
  WordMeasure& w = p.words;
  w.POWER_N = 0;
  w.POWER_P = 0;
  // The first sample is compared with 1, not with a neighbour, so it counts as a change unless it
  // equals 1.
  w.LAST_AD = 1;
  const std::uint16_t step = s.step();
  std::uint16_t count = s.BUFSIZE;
  std::uint16_t address = 0;
  // A BUFSIZE of 0 wraps on the first decrement and scans 65,536 samples.
  do {
    std::uint8_t sample = s.BUFFER[address];
    if (sample != w.LAST_AD) {
      if (static_cast<std::int8_t>(sample) < static_cast<std::int8_t>(w.LAST_AD))
        ++w.POWER_N;
      else
        ++w.POWER_P;
      w.LAST_AD = sample;
    }
    address = static_cast<std::uint16_t>(address + step);
  } while (--count != 0);
  p.pc.clock.advance(pc::full_count(s.BUFSIZE) * pc::timing::sample_loop);
  // Each count is halved before the sum: 3 and 5 give 1 + 2 = 3, not 4.
  w.AVG_POW = static_cast<std::uint16_t>(halved(w.POWER_P) + halved(w.POWER_N));
}

void PRINT_ENG(core::Program& p) {
  console::LOCATE(p.pc, 0x0401);
  console::print(p.pc, MSG11);
  core::print_hex_fields(
      p.pc, p.MSG13,
      {{p.words.POWER_P, 0x0500}, {p.words.POWER_N, 0x0506}, {p.words.AVG_POW, 0x050C}});
  console::LOCATE(p.pc, 0x0700);
  console::read_whole_key(p.pc);
}

}  // namespace words
