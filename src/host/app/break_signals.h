#pragma once

#include <atomic>

namespace host {

// Set by SIGINT, SIGTERM and SIGHUP (and the terminal's Ctrl-C) to the exit
// status the break ends the program with: 130, 143 or 129.
std::atomic<int>& break_status();

void install_break_signals();

}  // namespace host
