#pragma once

// The highlight bar: a run of cells painted bright white on red over the
// screen's own text, moved by the arrow keys in one of two modes.

#include <cstdint>
#include <optional>

#include "pc/pc.h"

namespace console {

inline constexpr std::uint8_t highlight_attribute = 0x4F;
inline constexpr std::uint8_t plain_attribute = 0x02;
inline constexpr std::uint8_t menu_mode = 0, directory_mode = 1;

struct Highlight {
  std::uint16_t CURSOR = 0;      // leftmost highlighted cell
  std::uint8_t CURSOR_SIZE = 0;  // further cells to its right
  std::uint8_t CUR_FLAG = 0;     // navigation mode
};

// Where the highlight goes for an extended key in a mode (the moves
// CUR_DOWN, CUR_UP, CUR_RIGHT, CUR_LEFT, CUR_HOME); nullopt when the key
// does not move it in that mode, and nothing is painted.
std::optional<std::uint16_t> cursor_after(std::uint8_t mode, std::uint8_t scan_code,
                                          std::uint16_t position);

// Bounds counted from 1, corners included; attribute bytes only.
void COLOR(pc::Pc& pc, std::uint8_t top, std::uint8_t left, std::uint8_t bottom, std::uint8_t right,
           std::uint8_t attribute);
void SET_CURSOR(pc::Pc& pc, const Highlight& highlight, std::uint8_t attribute);
void GET_SCAN(pc::Pc& pc, Highlight& highlight, std::uint8_t scan_code);

}  // namespace console
