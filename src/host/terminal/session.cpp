#include "host/terminal/session.h"

#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <langinfo.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/terminal/curses_api.h"
#include "host/terminal/graphics_replies.h"
#include "host/terminal/pixel_images.h"
#include "host/terminal/wake_pipe.h"

// Last: its capability macros (lines, columns...) would clash with names above.
#include <term.h>

namespace host::terminal {

namespace {
// Every signal whose default ends the process, the breaks aside (they end
// the program in good order): each restores the terminal on its way out.
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,    SIGQUIT, SIGTRAP,
                                 SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                 SIGXFSZ, SIGPIPE, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr auto reply_timeout = std::chrono::milliseconds(300);

// What a crash handler needs, prepared beforehand: it may only write bytes
// and set the terminal's modes.
struct CrashRestore {
  int input_fd = -1, output_fd = -1;
  termios modes{};
  bool have_modes = false;
  char bytes[512]{};
  std::size_t length = 0;
};
CrashRestore crash_restore;

// SIGWINCH and SIGTSTP each wake the terminal thread through a pipe of
// their own: what they ask for is done there, between two pictures.
std::atomic<int> resize_write_fd{-1}, stop_write_fd{-1};

extern "C" void on_watched_signal(int signal_number) {
  int fd = (signal_number == SIGWINCH ? resize_write_fd : stop_write_fd).load();
  if (fd >= 0) WakePipe::wake(fd);
}

void take_signal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = on_watched_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// The stop as SIGTSTP's default makes it: raised on this thread with the
// default in place, it stops the process before raise returns, which is
// when SIGCONT comes; a process group that no shell controls any more is
// not stopped (the default drops the signal) and simply goes on.
void stop_as_by_default() {
  struct sigaction default_action {};
  struct sigaction ours {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGTSTP, &default_action, &ours);
  sigset_t stop_only, mask_before;
  sigemptyset(&stop_only);
  sigaddset(&stop_only, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop_only, &mask_before);
  raise(SIGTSTP);
  pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

extern "C" void on_crash_signal(int signal_number) {
  if (crash_restore.length > 0) [[maybe_unused]]
    ssize_t written = write(crash_restore.output_fd, crash_restore.bytes, crash_restore.length);
  if (crash_restore.have_modes) tcsetattr(crash_restore.input_fd, TCSANOW, &crash_restore.modes);
  // The handler was reset to the default: the signal ends the process as it would have.
  raise(signal_number);
}

void set_crash_bytes(const std::string& bytes) {
  std::size_t n = std::min(bytes.size(), sizeof crash_restore.bytes);
  std::memcpy(crash_restore.bytes, bytes.data(), n);
  crash_restore.length = n;
}

// ncursesw needs a UTF-8 locale to draw the PC's glyphs.
void use_utf8_locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// tmux and screen take an unknown APC string for a window title, and so
// would show the kitty query as one; they draw no kitty images anyway.
bool multiplexed() {
  const char* term = std::getenv("TERM");
  std::string_view type = term != nullptr ? term : "";
  return std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr ||
         type.starts_with("screen") || type.starts_with("tmux");
}

// Terminals that show a title set by OSC 2 (and keep a stack of titles,
// CSI 22 t and 23 t); the Linux console and a VT100 have none.
bool shows_titles(const std::string& type) {
  for (const char* kind : {"xterm", "tmux", "screen", "rxvt", "alacritty", "foot", "kitty",
                           "wezterm", "vte", "gnome", "konsole", "st-"})
    if (type.starts_with(kind)) return true;
  return multiplexed();
}

std::string terminal_type_name() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' ? term : "(TERM is not set)";
}

// $TERM when ncurses knows it, else a common type that most terminals
// understand, said on stderr (seen once the screen is restored). Asked
// through setupterm, since a failed newterm leaves its memory behind.
std::string known_terminal_type() {
  const char* term = std::getenv("TERM");
  for (const char* type : {term, "xterm-256color", "xterm", "vt100"}) {
    int error = 0;
    if (type == nullptr || *type == '\0' || setupterm(type, STDOUT_FILENO, &error) != OK) continue;
    del_curterm(cur_term);
    if (type != term)
      std::fprintf(stderr, "quillmere: ncurses does not know the terminal type %s; using %s\n",
                   terminal_type_name().c_str(), type);
    return type;
  }
  return {};
}

void write_all(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}
}  // namespace

void refuse_unusable_terminal() {
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term) == "dumb")
    throw std::invalid_argument(
        "the terminal type dumb cannot show the PC's screen (it has no cursor addressing); "
        "run in another terminal or with --keys=FILE");
}

TerminalSession::TerminalSession() : input_fd_(STDIN_FILENO), out_(stdout) {
  refuse_unusable_terminal();
  termios modes{};
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(input_fd_, &modes) != 0)
    throw std::runtime_error("standard input and output are not a terminal; run with --keys=FILE");
  push_seen([this, modes] { tcsetattr(input_fd_, TCSANOW, &modes); });
  crash_restore.input_fd = input_fd_;
  crash_restore.output_fd = STDOUT_FILENO;
  crash_restore.modes = modes;
  crash_restore.have_modes = true;

  struct sigaction crash {};
  crash.sa_handler = on_crash_signal;
  crash.sa_flags = SA_RESETHAND;
  sigemptyset(&crash.sa_mask);
  std::vector<int> ending(std::begin(crash_signals), std::end(crash_signals));
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) ending.push_back(s);
  for (int s : ending) {
    struct sigaction previous {};
    sigaction(s, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;  // it ends nothing
    sigaction(s, &crash, nullptr);
    push_undo([s, previous] { sigaction(s, &previous, nullptr); });
  }

  // ncurses takes SIGWINCH and would leave its handler behind.
  struct sigaction resize_before {};
  sigaction(SIGWINCH, nullptr, &resize_before);
  push_undo([resize_before] { sigaction(SIGWINCH, &resize_before, nullptr); });
  take_stops();

  use_utf8_locale();
  std::string type = known_terminal_type();
  SCREEN* screen = type.empty() ? nullptr : newterm(type.c_str(), out_, stdin);
  if (screen == nullptr) {
    run_undo();
    throw std::runtime_error("ncurses knows neither the terminal type " + terminal_type_name() +
                             " nor a common one to use instead");
  }
  set_term(screen);
  // A stop leaves curses as endwin does; the next update takes the program's
  // modes and screen up again and repaints what curses knows of it.
  changes_.push_back({[screen] {
                        endwin();
                        delscreen(screen);
                      },
                      [] { endwin(); }, [] { doupdate(); }});
  raw();
  noecho();
  nonl();
  // The keys are read by a thread of the program's own: curses need not
  // look for them (a poll each few lines) while it draws.
  typeahead(-1);
  // The keypad then tells its + - * and Enter from the main keys.
  keypad(stdscr, TRUE);
  watch_resizes();
  capabilities_ = ncurses_capabilities();
  std::string restore = capability("rmkx");
  if (capabilities_.cursor_styles) restore += capability("Se");
  // Curses, taken up again, puts back its modes but not the keypad's.
  push_seen([restore] { write_all(STDOUT_FILENO, restore); },
            [keypad = capability("smkx")] { write_all(STDOUT_FILENO, keypad); });
  restore += capability("sgr0") + capability("cnorm") + capability("rmcup");
  // Without an alternate screen (the Linux console, a VT100) the PC's
  // screen and the status line would stay in the shell's: cleared instead.
  if (capability("smcup").empty()) {
    std::string clear = capability("clear");
    push_seen([clear] { write_all(STDOUT_FILENO, clear); });
    restore += clear;
  }
  capabilities_.titles = shows_titles(type);
  if (capabilities_.titles) {
    // The title comes back as it was: the terminal keeps it on its stack.
    constexpr const char* push_title = "\033[22;0t";
    constexpr const char* pop_title = "\033[23;0t";
    write_all(STDOUT_FILENO, push_title);
    push_seen([] { write_all(STDOUT_FILENO, pop_title); },
              [] { write_all(STDOUT_FILENO, push_title); });
    restore += pop_title;
  }

  detect_pixel_graphics();
  if (capabilities_.graphics == PixelGraphics::kitty) {
    restore = kitty_delete_images + restore;
    push_seen([] { write_all(STDOUT_FILENO, kitty_delete_images); });
  }
  set_crash_bytes(restore);
  push_undo([] { crash_restore.length = 0; });

  if (std::optional<TerminalSize> now = size()) {
    capabilities_.cell_width_px = now->cell_width_px;
    capabilities_.cell_height_px = now->cell_height_px;
  }
}

void TerminalSession::take_stops() {
  // Taken before curses starts, SIGTSTP is left alone by curses for good:
  // its own handler, and the SIG_IGN it puts in place while it updates the
  // screen, would each lose a stop that comes at the wrong moment.
  struct sigaction before {};
  sigaction(SIGTSTP, nullptr, &before);
  if (before.sa_handler == SIG_IGN) return;  // stopped, nobody would go on with it
  stop_write_fd.store(stop_pipe_.write_fd());
  push_undo([] { stop_write_fd.store(-1); });
  push_undo([before] { sigaction(SIGTSTP, &before, nullptr); });
  take_signal(SIGTSTP);
}

void TerminalSession::watch_resizes() {
  resize_write_fd.store(resize_pipe_.write_fd());
  push_undo([] { resize_write_fd.store(-1); });
  // Over ncurses' own handler; what was there before ncurses came back by
  // the undo pushed earlier.
  take_signal(SIGWINCH);
}

bool TerminalSession::stop_if_asked() {
  if (!stop_pipe_.drain()) return false;
  for (auto change = changes_.rbegin(); change != changes_.rend(); ++change)
    if (change->set_aside) change->set_aside();
  stop_as_by_default();
  for (Change& change : changes_)
    if (change.take_up) change.take_up();
  return true;
}

std::optional<TerminalSize> TerminalSession::size() const {
  winsize size{};
  if (ioctl(fileno(out_), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col, size.ws_xpixel / size.ws_col,
                      size.ws_ypixel / size.ws_row};
}

TerminalSession::~TerminalSession() {
  run_undo();
}

void TerminalSession::run_undo() {
  while (!changes_.empty()) {
    changes_.back().undo();
    changes_.pop_back();
  }
}

void TerminalSession::detect_pixel_graphics() {
  wrefresh(stdscr);
  write_all(STDOUT_FILENO, multiplexed() ? device_attributes_query : graphics_queries);
  std::string replies;
  auto deadline = std::chrono::steady_clock::now() + reply_timeout;
  GraphicsReplies parsed;
  while (!parsed.answered) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{input_fd_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    ssize_t n = read(input_fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    replies.append(buffer, static_cast<std::size_t>(n));
    parsed = parse_graphics_replies(replies);
  }
  parsed = parse_graphics_replies(replies);
  capabilities_.graphics = parsed.kitty   ? PixelGraphics::kitty
                           : parsed.sixel ? PixelGraphics::sixel
                                          : PixelGraphics::braille;
  early_input_ = std::move(parsed.other_input);
}

}  // namespace host::terminal
