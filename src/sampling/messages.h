/*
 * Holds the prompts and key help for console::print, and brings two shared core messages into this
 * namespace.
 */
#pragma once

// The texts of recording, playback and the segment replay, '$'-terminated.

#include "core/messages.h"

namespace sampling {

using core::MSG5;
using core::MSG7;

inline constexpr char MSG1[] = "Press any key to begin recording$";
inline constexpr char MSG25[] =
    "Using AD573 for high speed acquisition.\r\nPress any key to begin recording.$";
// The gaps after the three labels hold no values; the replay calls PRINT_SIZE after printing this.
inline constexpr char MSG23[] =
    "3 ....... Increase Start  7 ....... Increase Size\r\n"
    "4 ....... Decrease Start  8 ....... Decrease Size\r\n"
    "s ....... View buffer in time domain.\r\n"
    "+/- ..... Change Rate\r\n"
    "\r\n"
    "Buffer Size:       Sample Rate:       Start:      \r\n"
    "\r\n"
    "Any other key for main menu.$";

}  // namespace sampling
