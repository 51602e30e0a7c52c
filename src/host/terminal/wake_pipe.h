#pragma once

namespace host::terminal {

// A pipe that wakes a thread waiting in poll: a byte written to it (by
// another thread, or by a signal handler, since wake() is
// async-signal-safe) makes its read end readable. Closed with its owner,
// however the owner's construction ends.
class WakePipe {
 public:
  // Throws std::runtime_error, saying what the pipe was `for_what`.
  explicit WakePipe(const char* for_what);
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  int read_fd() const { return fds_[0]; }
  int write_fd() const { return fds_[1]; }
  void wake() const { wake(fds_[1]); }
  // For a signal handler that has only the descriptor.
  static void wake(int write_fd);
  // The same as a pc::BreakRequest's waker, `pipe` being a WakePipe.
  static void wake_pipe(void* pipe) { static_cast<const WakePipe*>(pipe)->wake(); }
  // Empties the pipe; tells whether it had been woken since the last time.
  bool drain() const;

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace host::terminal
