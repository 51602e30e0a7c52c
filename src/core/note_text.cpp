/*
 * Formats counts, loop rates and 16-bit words as text for the status notes, with rates from 100 Hz
 * up going through the digit grouping.
 */
#include "core/note_text.h"

#include <cmath>
#include <cstdio>

namespace core {

std::string grouped(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 65535 the comma falls at i = 2, with three digits left; i > 0 keeps 123 from starting
    // with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string rate_text(double clock_hz, pc::Cycles period) {
  double hz = clock_hz / static_cast<double>(period);
  // Chosen before rounding, so 99.96 shows as "100.0 Hz".
  if (hz < 100) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f Hz", hz);
    return text;
  }
  return grouped(static_cast<std::uint64_t>(std::lround(hz))) + " Hz";
}

std::string hex_word(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

}  // namespace core
