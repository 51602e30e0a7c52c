#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/screen.h"

namespace host::terminal {

// Throws std::invalid_argument, touching nothing, for a terminal type the
// PC's screen cannot be drawn on (TERM=dumb).
void refuse_unusable_terminal();

struct TerminalSize {
  int rows = 0, columns = 0;
  int cell_width_px = 0, cell_height_px = 0;  // 0 when the terminal does not say
};

// The terminal taken over for the PC's screen: raw keys, the alternate
// screen, ncurses. Every change made to it pushes its undo, and the undo
// runs in reverse on every way out: normal exit and break by destruction,
// a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT) from a handler
// that restores what a handler can and then lets the signal take its course.
// One session at a time: it takes SIGWINCH too.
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
  // The terminal's size now; nothing when it does not tell.
  std::optional<TerminalSize> size() const;
  // Readable once the terminal has been resized (SIGWINCH); resized()
  // empties it and tells whether that happened since the last call.
  int resize_fd() const { return resize_pipe_[0]; }
  bool resized();
  // Bytes typed while the terminal was being asked what it can do.
  std::string take_early_input() { return std::move(early_input_); }

 private:
  void push_undo(std::function<void()> undo) { undo_.push_back(std::move(undo)); }
  void run_undo();
  void detect_pixel_graphics();
  void watch_resizes();

  int input_fd_;
  std::FILE* out_;
  std::vector<std::function<void()>> undo_;
  int resize_pipe_[2] = {-1, -1};
  Capabilities capabilities_;
  std::string early_input_;
};

}  // namespace host::terminal
