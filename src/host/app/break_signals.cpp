#include "host/app/break_signals.h"

#include <csignal>

namespace host {

namespace {
// A signal handler can reach nothing but a static.
std::atomic<int> status{0};

extern "C" void on_break_signal(int signal_number) {
  int exit_status = signal_number == SIGTERM ? 143 : signal_number == SIGHUP ? 129 : 130;
  status.store(exit_status, std::memory_order_relaxed);
}
}  // namespace

std::atomic<int>& break_status() {
  return status;
}

void install_break_signals() {
  struct sigaction action {};
  action.sa_handler = on_break_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

}  // namespace host
