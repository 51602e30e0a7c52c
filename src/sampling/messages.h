#pragma once

// The texts of recording and playback, '$'-terminated.

#include "core/messages.h"

namespace sampling {

using core::MSG5;

inline constexpr char MSG1[] = "Press any key to begin recording$";
inline constexpr char MSG7[] = "Playing back ....$";
inline constexpr char MSG25[] =
    "Using AD573 for high speed acquisition.\r\nPress any key to begin recording.$";

}  // namespace sampling
