#pragma once

// A tmux server of the test's own (a socket name no other test uses) with
// one shell in a pane of a given size: the real program runs in it as in a
// person's terminal. Header-only so the benchmarks can use it too.

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

class Tmux {
 public:
  // PS1 is "READY$ "; a captured line loses its trailing blank.
  static constexpr const char* prompt = "READY$";

  Tmux(int columns, int rows) : socket_(unique_socket_name()) {
    command("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
                std::to_string(rows) +
                " \"env -u TMUX TERM=tmux-256color LANG=C.UTF-8 PS1='READY$ ' sh\""
                " \\; set -g status off \\; set -sg escape-time 0",
            /*detach_output=*/true);
    if (!wait_for(
            [](const std::string& screen) { return screen.find(prompt) != std::string::npos; }))
      throw std::runtime_error("tmux shell did not start");
    socket_path_ = format("#{socket_path}");
  }
  // The server leaves its socket behind.
  ~Tmux() {
    command("kill-server");
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Types a command line into the shell and Enter.
  void type_line(const std::string& line) {
    command("send-keys -l " + quote(line));
    command("send-keys Enter");
  }
  // tmux key names: Down, Enter, C-c, KP+ ...
  void keys(const std::string& names) { command("send-keys " + names); }
  void resize(int columns, int rows) {
    command("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  // The pane's text; with escapes, its colours and attributes as SGR sequences.
  std::string capture(bool escapes = false) {
    return command(std::string("capture-pane -p") + (escapes ? " -e" : ""));
  }
  // A tmux format of the pane, e.g. #{alternate_on}.
  std::string format(const std::string& f) {
    std::string out = command("display-message -p " + quote(f));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  void set_title(const std::string& title) { command("select-pane -T " + quote(title)); }

  // Polls the pane until `ready` holds for its text, for up to `timeout`.
  bool wait_for(const std::function<bool(const std::string&)>& ready,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
      if (ready(capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }
  bool wait_for_text(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; },
                    timeout);
  }

  static std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

  // The server that new-session starts must not hold the pipe open.
  std::string command(const std::string& arguments, bool detach_output = false) {
    std::string line = "tmux -L " + socket_ + " " + arguments +
                       (detach_output ? " </dev/null >/dev/null 2>&1" : " 2>/dev/null");
    std::FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run tmux");
    std::string out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
      out.append(buffer.data(), n);
    pclose(pipe);
    return out;
  }

 private:
  static std::string unique_socket_name() {
    static std::atomic<int> counter{0};
    return "quillmere-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  }

  std::string socket_;
  std::string socket_path_;
};

}  // namespace testing_support
