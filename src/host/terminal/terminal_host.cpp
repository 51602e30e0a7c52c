#include "host/terminal/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "host/terminal/curses_api.h"
#include "host/terminal/drawing_fallback.h"

namespace host::terminal {

namespace {
// How long the bytes of one key may straggle: a lone ESC is Esc after this.
constexpr int escape_timeout_ms = 30;
constexpr auto status_interval = std::chrono::milliseconds(100);
// While the program waits for a key only the emulated clock moves; once a
// second is enough for it and keeps an idle program idle.
constexpr auto idle_status_interval = std::chrono::seconds(1);

std::vector<KeySequence> taught_sequences() {
  // The keys whose sequences differ most between terminals, as this one's
  // description names them.
  struct Named {
    const char* capability;
    pc::Key key;
  };
  using namespace pc::scan;
  static constexpr auto f = [](int n) { return pc::Key{0, static_cast<std::uint8_t>(f1 + n - 1)}; };
  static constexpr Named named[] = {
      {"kf1", f(1)},      {"kf2", f(2)},        {"kf3", f(3)},        {"kf4", f(4)},
      {"kf5", f(5)},      {"kf6", f(6)},        {"kf7", f(7)},        {"kf8", f(8)},
      {"kf9", f(9)},      {"kf10", f(10)},      {"khome", {0, home}}, {"kend", {0, end}},
      {"kpp", {0, pgup}}, {"knp", {0, pgdn}},   {"kich1", {0, ins}},  {"kdch1", {0, del}},
      {"kcuu1", {0, up}}, {"kcud1", {0, down}}, {"kcub1", {0, left}}, {"kcuf1", {0, right}},
  };
  std::vector<KeySequence> out;
  for (const Named& n : named) {
    std::string bytes = capability(n.capability);
    if (bytes.size() > 1 && bytes[0] == '\x1b') out.push_back({bytes, n.key});
  }
  return out;
}
}  // namespace

TerminalHost::TerminalHost(pc::BreakRequest& breaks, StatusText status, Devices devices)
    : breaks_(breaks), keys_(breaks, std::move(devices.wake)), status_(std::move(status)) {
  screen_ = std::make_unique<Screen>(session_.capabilities(), session_.out());
  taught_ = taught_sequences();
  pending_input_ = session_.take_early_input();
  keys_.set_after_wait([this] { post_status(idle_status_interval); });
  // With no device busy the program's wait for a key has no wake-up of its
  // own: this thread refreshes the status line's clock meanwhile.
  keys_.set_idle_hooks(std::move(devices.busy), [this] { wake_thread(); });
  thread_ = std::thread([this] { run(); });
  breaks_.wake_through(&WakePipe::wake_pipe, &wake_pipe_);
}

TerminalHost::~TerminalHost() {
  breaks_.wake_through(nullptr, nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_thread();
  thread_.join();
}

void TerminalHost::show(const pc::VideoSnapshot& snapshot) {
  std::string status = status_ ? status_({}) : std::string();
  {
    std::lock_guard lock(mutex_);
    if (!posted_) posted_ = std::make_unique<pc::VideoSnapshot>();
    *posted_ = snapshot;
    snapshot_posted_ = true;
    posted_status_ = std::move(status);
  }
  last_status_ = std::chrono::steady_clock::now();
  wake_thread();
}

void TerminalHost::post_status(std::chrono::steady_clock::duration interval) {
  // While the program waits or works through a long loop, only the status
  // line changes: the emulated clock, the loop's progress.
  auto now = std::chrono::steady_clock::now();
  if (!status_ || now - last_status_ < interval) return;
  last_status_ = now;
  std::string status = status_({});
  {
    std::lock_guard lock(mutex_);
    posted_status_ = std::move(status);
  }
  wake_thread();
}

void TerminalHost::progress(const pc::Activity&, pc::Cycles) {
  refresh_status();
}

void TerminalHost::refresh_status() {
  post_status(status_interval);
}

void TerminalHost::tone(double, pc::Cycles) {
  {
    std::lock_guard lock(mutex_);
    ++bells_;
  }
  wake_thread();
}

std::optional<std::chrono::steady_clock::time_point> TerminalHost::idle_refresh_due() {
  const auto since = keys_.idle_since();
  if (since != idle_seen_) {
    idle_seen_ = since;
    idle_refresh_at_.reset();
    if (since) idle_refresh_at_ = *since + idle_status_interval;
  }
  return idle_refresh_at_;
}

bool TerminalHost::refresh_idle_status(std::string& status) {
  if (!status_) return false;
  // Once a second of the wait; a thread held up (stopped) starts again from now.
  const auto now = std::chrono::steady_clock::now();
  *idle_refresh_at_ += idle_status_interval;
  if (*idle_refresh_at_ <= now) *idle_refresh_at_ = now + idle_status_interval;
  return keys_.while_idle(
      [&](std::chrono::steady_clock::duration waited) { status = status_(waited); });
}

void TerminalHost::wake_thread() {
  wake_pipe_.wake();
}

void TerminalHost::read_keys(bool quiet) {
  ParsedInput parsed = parse_terminal_input(pending_input_, quiet, taught_);
  pending_input_.erase(0, parsed.consumed);
  for (const InputEvent& e : parsed.events) {
    if (e.kind == InputEvent::Kind::break_request)
      keys_.request_break();
    else
      keys_.push(e.key);
  }
}

void TerminalHost::run() {
  pc::VideoSnapshot shown;
  bool have_snapshot = false;
  std::string status;
  bool input_open = true;
  read_keys(false);
  for (;;) {
    pollfd fds[4] = {{wake_pipe_.read_fd(), POLLIN, 0},
                     {session_.resize_fd(), POLLIN, 0},
                     {session_.stop_fd(), POLLIN, 0},
                     {session_.input_fd(), POLLIN, 0}};
    const auto refresh_at = idle_refresh_due();
    int timeout = -1;
    if (!pending_input_.empty())
      timeout = escape_timeout_ms;
    else if (refresh_at)
      timeout = std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                                 *refresh_at - std::chrono::steady_clock::now())
                                                 .count()));
    int ready = ::poll(fds, input_open ? 4 : 3, timeout);
    if (ready == 0 && !pending_input_.empty()) read_keys(true);
    if (ready > 0 && input_open && (fds[3].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[4096];
      ssize_t n = read(session_.input_fd(), buffer, sizeof buffer);
      if (n > 0) {
        pending_input_.append(buffer, static_cast<std::size_t>(n));
        read_keys(false);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal has gone: as when it hangs up.
        input_open = false;
        raise(SIGHUP);
      }
    }
    // Only a pipe that poll found readable is read.
    auto readable = [&](int i) { return ready > 0 && (fds[i].revents & POLLIN) != 0; };
    // The program may be waiting for a key while a signal asked for a break.
    if (readable(0) && wake_pipe_.drain() && breaks_.requested()) keys_.wake_for_break();
    int bells = 0;
    bool redraw = false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (snapshot_posted_) {
        std::swap(shown, *posted_);
        snapshot_posted_ = false;
        have_snapshot = redraw = true;
      }
      if (posted_status_ != status) {
        status = posted_status_;
        redraw = true;
      }
      std::swap(bells, bells_);
    }
    // Back from a stop, the terminal shows nothing of the program's but
    // what curses knows; it may have been resized meanwhile, too.
    bool stopped = readable(2) && session_.stop_if_asked();
    if (stopped) screen_->forget_what_is_shown();
    if ((readable(1) && session_.resized()) || stopped) {
      if (std::optional<TerminalSize> size = session_.size())
        screen_->resize(size->rows, size->columns, size->cell_width_px, size->cell_height_px);
      redraw = true;
    }
    if (refresh_at && std::chrono::steady_clock::now() >= *refresh_at &&
        refresh_idle_status(status))
      redraw = true;
    if (redraw && have_snapshot) draw_or_fall_back(*screen_, shown, status, drawing_trouble_);
    for (; bells > 0; --bells) screen_->bell();
  }
}

}  // namespace host::terminal
