#pragma once

#include <string>

#include "host/app/open_hosts.h"
#include "pc/cycles.h"

namespace host {

// How the program's run on the emulated PC ended.
struct RunEnd {
  int status = 0;
  pc::Cycles at = 0;         // the emulated time it ended at
  bool input_ended = false;  // at max speed, waiting for a word on an ended input
  std::string dump_error;    // the screen dump could not be written
};

// Finishes and closes every output, then tells on stderr what the person
// must know; returns the run's exit status.
int report_run(OpenHosts& hosts, const RunEnd& end);

}  // namespace host
