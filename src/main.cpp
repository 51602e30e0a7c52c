/*
 * Prepares the process, then answers a request for help or the version, or runs the program. A
 * std::exception from parsing or running ends as one line on stderr and refused_status.
 */
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/app/app.h"
#include "host/app/exit_status.h"
#include "host/app/option_table.h"
#include "host/app/process_start.h"
#include "host/app/version.h"

int main(int argc, char** argv) {
  host::prepare_process();
  try {
    host::Options options =
        host::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    // Tested first, so help wins when both are asked for.
    if (options.help) {
      std::fputs(host::usage_text().c_str(), stdout);
      return 0;
    }
    if (options.version) {
      std::printf("quillmere %s\n", host::version());
      return 0;
    }
    return host::run_program(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmere: %s\n", e.what());
    return host::refused_status;
  }
}
