#pragma once

// What every emulated step costs, in CPU cycles of an 8088-class processor.
// The sample rates of all sample loops follow from this one table; the
// README's rate table is computed from it (sampling/sample_periods.h).
// Settled so that FAST_DUMP, 26 idle steps plus a fetch and a port write,
// takes 119 cycles: 40,107 Hz at the default clock, the menu's "40khz".

#include "pc/cycles.h"

namespace pc::timing {

inline constexpr double default_clock_hz = 4'772'727.0;

inline constexpr Cycles idle_step = 3;         // one NOP
inline constexpr Cycles delay_iteration = 17;  // decrement the counter and branch back
inline constexpr Cycles delay_call = 40;       // call, load RATE, return
inline constexpr Cycles port_access = 12;      // IN or OUT through DX
inline constexpr Cycles memory_access = 10;    // one byte read from the BIOS data area
inline constexpr Cycles flag_change = 2;       // CLI or STI
inline constexpr Cycles sample_loop = 29;      // fetch or store, step the address, count down
inline constexpr Cycles service_call = 200;    // entry and return of a BIOS or DOS service
inline constexpr Cycles block_move_byte = 17;  // one byte of a REP MOVSB
inline constexpr Cycles video_cell = 12;       // one cell written by a BIOS video service
// One character of teletype output inside a DOS or BIOS text service: the
// display write and the cursor's update, not a service call of its own.
inline constexpr Cycles teletype_character = 60;

// The time-domain view's line drawing.
inline constexpr Cycles line_setup = 250;  // differences, compares and the one IDIV
inline constexpr Cycles line_pixel = 240;  // two shifts, two adds, PUT_PIXEL's address and mask

}  // namespace pc::timing
