/*
 * Wakes are kept as bytes: each adds one and a drain reads until none are left, so several wakes
 * before a drain count as one.
 */
#include "host/terminal/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace host::terminal {

WakePipe::WakePipe(const char* for_what) {
  // Neither end blocks: a full pipe has woken its reader already.
  if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("cannot make a pipe for ") + for_what);
}

WakePipe::~WakePipe() {
  close(fds_[0]);
  close(fds_[1]);
}

void WakePipe::wake(int write_fd) {
  // A signal handler may interrupt code about to read errno, so a failed write must leave no trace
  // there.
  int saved_errno = errno;
  [[maybe_unused]] ssize_t n = write(write_fd, "w", 1);
  errno = saved_errno;
}

bool WakePipe::drain() const {
  char drain[64];
  bool any = false;
  while (read(fds_[0], drain, sizeof drain) > 0) any = true;
  return any;
}

}  // namespace host::terminal
