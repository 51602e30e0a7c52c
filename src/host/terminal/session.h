#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/screen.h"
#include "host/terminal/wake_pipe.h"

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
// A stop (SIGTSTP) sets aside, from the same stack, every change the shell
// would see, and takes them up again when the process goes on.
// One session at a time: it takes SIGWINCH and SIGTSTP too.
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
  int resize_fd() const { return resize_pipe_.read_fd(); }
  bool resized() { return resize_pipe_.drain(); }
  // Readable once SIGTSTP has asked the process to stop. stop_if_asked(),
  // on the thread that draws, then gives the terminal back as it was, stops
  // the process, and once it goes on (SIGCONT) puts the program's terminal
  // back; true when it did, and everything must then be drawn again.
  int stop_fd() const { return stop_pipe_.read_fd(); }
  bool stop_if_asked();
  // Bytes typed while the terminal was being asked what it can do.
  std::string take_early_input() { return std::move(early_input_); }

 private:
  // A change made to the terminal: how it is undone on the way out and, for
  // one the shell would see while the program is stopped, how the stop sets
  // it aside and how it is taken up again.
  struct Change {
    std::function<void()> undo;
    std::function<void()> set_aside, take_up;  // empty: the stop leaves it as it is
  };
  void push_undo(std::function<void()> undo) { changes_.push_back({std::move(undo), {}, {}}); }
  // A change the shell would see, set aside by its own undo.
  void push_seen(const std::function<void()>& undo, std::function<void()> take_up = {}) {
    changes_.push_back({undo, undo, std::move(take_up)});
  }
  void run_undo();
  void detect_pixel_graphics();
  void take_stops();
  void watch_resizes();

  int input_fd_;
  std::FILE* out_;
  // Made first: a pipe that cannot be made fails the session before it has
  // touched the terminal.
  WakePipe resize_pipe_{"the terminal's resizes"};
  WakePipe stop_pipe_{"stops of the program"};
  std::vector<Change> changes_;
  Capabilities capabilities_;
  std::string early_input_;
};

}  // namespace host::terminal
