#pragma once

#include "host/app/command_line.h"

namespace host {

// Chooses the hosts for the options, runs the program on its emulated PC
// and returns the exit status. Problems with the options or their files
// throw std::invalid_argument or std::runtime_error before anything starts.
int run_program(const Options& options);

}  // namespace host
