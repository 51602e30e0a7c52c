/*
 * Turns termination signals into a break request held in one static object, which the emulated PC
 * is given a pointer to.
 */
#include "host/app/break_signals.h"

#include <csignal>

namespace host {

namespace {
// A signal handler can reach nothing but a static.
pc::BreakRequest request;

extern "C" void on_break_signal(int signal_number) {
  // The handler just passes on the reason; the program ends later, outside signal context.
  request.request(signal_number == SIGTERM  ? pc::StopReason::terminated
                  : signal_number == SIGHUP ? pc::StopReason::hung_up
                                            : pc::StopReason::interrupted);
}
}  // namespace

pc::BreakRequest& break_request() {
  return request;
}

void install_break_signals() {
  // Zeroed flags leave out SA_RESTART, so a blocking read interrupted by a signal returns with
  // EINTR instead of resuming.
  struct sigaction action {};
  action.sa_handler = on_break_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

}  // namespace host
