#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/terminal/key_parser.h"
#include "host/terminal/session.h"
#include "host/terminal/terminal_key_source.h"
#include "host/terminal/wake_pipe.h"
#include "pc/activity.h"
#include "pc/speaker.h"
#include "pc/video_snapshot.h"

namespace host::terminal {

// The terminal as the PC's screen, keyboard and (by its bell) speaker. A
// thread of its own reads the keys and draws; the program's thread meets it
// at three points, each under one mutex: snapshots and the status line in
// (show, and progress while a long loop runs), keys out (keys()), and bells
// in (tone).
class TerminalHost : public pc::ScreenSink, public pc::SpeakerSink, public pc::ActivityWatcher {
 public:
  // The status line's text as the program's clock will read once it has
  // waited `waited` more in real time: asked for on the program's thread
  // (with no wait), or on the terminal's while the program waits for a key.
  using StatusText = std::function<std::string(std::chrono::steady_clock::duration waited)>;
  // What the terminal needs of the sound devices.
  struct Devices {
    // Wakes the program's waits for a device, for a break or a stop (Ctrl-C).
    std::function<void()> wake;
    // Whether one has work while the program waits for a key (one open, or lost).
    std::function<bool()> busy;
  };

  // Takes over the terminal; throws std::runtime_error when there is none.
  TerminalHost(pc::BreakRequest& breaks, StatusText status, Devices devices = {});
  ~TerminalHost() override;

  pc::KeySource& keys() { return keys_; }
  // Set by Ctrl-C, for the PC's clock: see TerminalKeySource.
  pc::BreakRequest& stop_request() { return keys_.stop_request(); }

  void show(const pc::VideoSnapshot& snapshot) override;
  void tone(double frequency_hz, pc::Cycles at) override;
  void silence(pc::Cycles) override {}
  // A long loop runs: the status line, which tells how far it has got, is
  // refreshed a few times a second.
  void progress(const pc::Activity&, pc::Cycles) override;
  // The status line anew, if it is due: from the program's thread, when
  // what it shows has moved on while the program waited.
  void refresh_status();

 private:
  void run();
  void read_keys(bool quiet);
  void post_status(std::chrono::steady_clock::duration interval);
  void wake_thread();
  // The terminal thread's: when the status line is next due while the
  // program waits for a key, and its refresh then.
  std::optional<std::chrono::steady_clock::time_point> idle_refresh_due();
  bool refresh_idle_status(std::string& status);

  // Made first, so that it is closed again whichever later step throws.
  WakePipe wake_pipe_{"the terminal thread"};
  TerminalSession session_;
  pc::BreakRequest& breaks_;  // a signal's break wakes the thread, which wakes the key wait
  TerminalKeySource keys_;
  StatusText status_;
  std::unique_ptr<Screen> screen_;
  std::vector<KeySequence> taught_;
  std::string pending_input_;    // bytes of a key not yet complete
  std::string drawing_trouble_;  // told on the status line once drawing has failed

  std::mutex mutex_;  // guards what follows up to the thread
  std::unique_ptr<pc::VideoSnapshot> posted_;
  bool snapshot_posted_ = false;
  std::string posted_status_;
  int bells_ = 0;
  bool stopping_ = false;

  std::chrono::steady_clock::time_point last_status_{};
  // The terminal thread's: the program's idle wait last seen, and the
  // status line's next refresh in it.
  std::optional<std::chrono::steady_clock::time_point> idle_seen_, idle_refresh_at_;
  std::thread thread_;
};

}  // namespace host::terminal
