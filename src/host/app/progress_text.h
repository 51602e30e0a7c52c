#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "pc/activity.h"

namespace host {

// How far the activity under way has got, for the status line, e.g.
// "playing 1234/FFFF, 18.6 kHz, 2.1 s left"; empty when there is none.
// `input_level` is the converter's latest reading.
std::string progress_text(const pc::Activity& activity, pc::Cycles now, double clock_hz,
                          std::uint8_t input_level);

// How a person leaves the activity: "Ctrl-C stops" a loop, the wait for a
// word "speak, or Ctrl-C for the menu"; empty when there is none.
std::string activity_hint(pc::Activity::Kind kind);

// The status line's parts in order, the empty ones left out, two blanks
// between them.
std::string joined_status(std::initializer_list<std::string> parts);

}  // namespace host
