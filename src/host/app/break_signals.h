#pragma once

#include "pc/machine_stop.h"

namespace host {

// Where SIGINT, SIGTERM and SIGHUP (and the terminal's Ctrl-C) ask for the
// break that ends the program.
pc::BreakRequest& break_request();

// Installs the handlers for SIGINT, SIGTERM and SIGHUP.
void install_break_signals();

}  // namespace host
