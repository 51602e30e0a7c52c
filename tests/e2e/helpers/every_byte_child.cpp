// Run inside tmux by the terminal test: shows the every-byte screen through
// the real terminal host until a key comes, then ends with status 0 if the
// terminal session gave back the resize signal's disposition it found.

#include <signal.h>

#include <string>

#include "e2e/every_byte_screen.h"
#include "host/app/break_signals.h"
#include "host/terminal/terminal_host.h"

int main() {
  struct sigaction before {};
  before.sa_handler = SIG_IGN;
  sigaction(SIGWINCH, &before, nullptr);
  {
    host::terminal::TerminalHost host(host::break_request(),
                                      [](auto) { return std::string("child"); });
    host.show(testing_support::every_byte_screen());
    pc::Clock clock(4'772'727.0, pc::Speed::realtime);
    while (!host.keys().poll(clock.now())) host.keys().wait(clock);
  }
  struct sigaction after {};
  sigaction(SIGWINCH, nullptr, &after);
  return after.sa_handler == SIG_IGN ? 0 : 1;
}
