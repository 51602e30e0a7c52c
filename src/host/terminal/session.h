#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/terminal/screen.h"

namespace host::terminal {

// The terminal taken over for the PC's screen: raw keys, the alternate
// screen, ncurses. Every change made to it pushes its undo, and the undo
// runs in reverse on every way out: normal exit and break by destruction,
// a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT) from a handler
// that restores what a handler can and then lets the signal take its course.
class TerminalSession {
 public:
  // Throws std::runtime_error when standard input and output are no
  // terminal, or when ncurses does not know it.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  const Capabilities& capabilities() const { return capabilities_; }
  std::FILE* out() const { return out_; }
  int input_fd() const { return input_fd_; }
  // Bytes typed while the terminal was being asked what it can do.
  std::string take_early_input() { return std::move(early_input_); }

 private:
  void push_undo(std::function<void()> undo) { undo_.push_back(std::move(undo)); }
  void run_undo();
  void detect_pixel_graphics();

  int input_fd_;
  std::FILE* out_;
  std::vector<std::function<void()>> undo_;
  Capabilities capabilities_;
  std::string early_input_;
};

}  // namespace host::terminal
