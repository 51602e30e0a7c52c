/*
 * Maps the reason a run stopped to the process's exit status; only a program that ended by itself
 * passes on a status of its own, the one DOS was given.
 */
#include "host/app/exit_status.h"

namespace host {

int exit_status(const pc::MachineStop& stop) {
  using pc::StopReason;
  switch (stop.why) {
    case StopReason::program_ended:
      return stop.dos_status;
    case StopReason::interrupted:
      return 130;  // 128 + SIGINT, as a shell reports it
    case StopReason::terminated:
      return 143;  // 128 + SIGTERM
    case StopReason::hung_up:
      return 129;  // 128 + SIGHUP
    case StopReason::time_limit:
      return 3;
    case StopReason::keys_exhausted:
    case StopReason::input_ended:
      return 0;
    case StopReason::output_failed:
      return output_failed_status;
  }
  // A reason with no case above ends here, as a failure.
  return output_failed_status;
}

}  // namespace host
