#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "host/terminal/terminal_host.h"
#include "pc/machine_stop.h"

namespace {

int open_descriptors() {
  auto fds = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<int>(std::distance(begin(fds), end(fds)));
}

// Starts a host and ends it again; tells whether it started.
bool start_host() {
  try {
    pc::BreakRequest breaks;
    host::terminal::TerminalHost host(breaks, [](auto) { return std::string("status"); });
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "refused: %s\n", e.what());
    return false;
  }
}

void stdin_and_stdout_on(int fd) {
  dup2(fd, STDIN_FILENO);
  dup2(fd, STDOUT_FILENO);
  close(fd);
}

void on_a_terminal() {
  setenv("TERM", "xterm-256color", 1);
  int controller = -1, terminal = -1;
  winsize size{25, 80, 0, 0};
  if (openpty(&controller, &terminal, nullptr, nullptr, &size) != 0) std::_Exit(2);
  stdin_and_stdout_on(terminal);
}

// Each runs in a child process of the test's own, its standard input and
// output made as the case wants them; the child's status tells whether
// every descriptor was closed again.
[[noreturn]] void start_once(const std::function<void()>& set_up, bool starts) {
  set_up();
  const int before = open_descriptors();
  bool started = start_host();
  const int after = open_descriptors();
  std::fprintf(stderr, "descriptors before %d, after %d\n", before, after);
  std::_Exit(started == starts && after == before ? 0 : 1);
}

// The host makes its wake pipe first: however the steps after it end (the
// terminal refused, no terminal at all, or a whole run), every descriptor
// it or its session made is closed again.
TEST(TerminalHost, LeavesNoDescriptorOpenWhetherItStartsOrNot) {
  struct Case {
    const char* what;
    std::function<void()> set_up;
    bool starts;
  };
  const Case cases[] = {
      {"TERM=dumb", [] { setenv("TERM", "dumb", 1); }, false},
      {"no terminal",
       [] {
         setenv("TERM", "xterm-256color", 1);
         stdin_and_stdout_on(open("/dev/null", O_RDWR));
       },
       false},
      {"a terminal", on_a_terminal, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(start_once(c.set_up, c.starts), testing::ExitedWithCode(0), "before");
  }
}

// Each step that opens a descriptor (the host's pipe, the session's, the
// terminal description curses reads) fails in turn, by a limit on the
// descriptors that leaves room for one more each time, until the host
// starts: every failed start leaves the terminal's descriptors as they were.
[[noreturn]] void start_with_ever_more_descriptors() {
  on_a_terminal();
  const int before = open_descriptors();
  rlimit unlimited{};
  getrlimit(RLIMIT_NOFILE, &unlimited);
  for (rlim_t room = 0; room < 32; ++room) {
    rlimit tight = unlimited;
    tight.rlim_cur = static_cast<rlim_t>(before) + room;
    setrlimit(RLIMIT_NOFILE, &tight);
    bool started = start_host();
    setrlimit(RLIMIT_NOFILE, &unlimited);
    const int after = open_descriptors();
    std::fprintf(stderr, "room for %d more: %s, descriptors before %d, after %d\n",
                 static_cast<int>(room), started ? "started" : "refused", before, after);
    if (after != before) std::_Exit(1);
    if (started) std::_Exit(room > 0 ? 0 : 3);
  }
  std::_Exit(4);
}

TEST(TerminalHost, EachDescriptorItCannotOpenLeavesNoOtherOpen) {
#ifdef QUILLMERE_SANITIZED
  GTEST_SKIP() << "the sanitizers check pointers through descriptors of their own: "
                  "under a tight limit they report faults that are not there";
#endif
  EXPECT_EXIT(start_with_ever_more_descriptors(), testing::ExitedWithCode(0), "started");
}

}  // namespace
