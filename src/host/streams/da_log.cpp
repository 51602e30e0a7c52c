/*
 * Writes converter values as text: a clock line, then a line with the cycle and value of each
 * write. Lines gather in pending_ and go to the file in pieces of at least 64 KiB, with the rest
 * sent by close(), which finish() and the destructor both call. The first error is kept in error_
 * and ends the logging.
 */
#include "host/streams/da_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/io/file_calls.h"

namespace host {

namespace {
constexpr std::size_t piece_bytes = 64 * 1024;
constexpr std::size_t longest_line = 25;  // a 64-bit cycle, a blank, a byte's value, a line end
}  // namespace

DaLog::DaLog(const std::string& path, double clock_hz) : path_(path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  // The size is tested after a line is appended, so pending_ can reach 65,535 + 25 bytes without
  // growing.
  pending_.reserve(piece_bytes + longest_line);
  char first[64];
  std::snprintf(first, sizeof first, "# clock %.0f\n", clock_hz);
  pending_ = first;
}

DaLog::~DaLog() {
  close();
}

void DaLog::write(std::uint8_t value, pc::Cycles at) {
  if (!error_.empty() || fd_ < 0) return;
  char line[longest_line];
  char* end = std::to_chars(line, line + 20, at).ptr;  // 20 digits hold any 64-bit count
  *end++ = ' ';
  end = std::to_chars(end, end + 3, value).ptr;
  *end++ = '\n';
  pending_.append(line, end);
  if (pending_.size() >= piece_bytes) flush();
}

void DaLog::finish(pc::Cycles) {
  close();
}

void DaLog::close() {
  if (fd_ < 0) return;
  flush();
  if (file_calls().close(fd_) != 0) fail(errno);
  // Cleared even when closing fails, so a second close() does nothing.
  fd_ = -1;
}

void DaLog::flush() {
  std::size_t done = 0;
  while (done < pending_.size() && error_.empty()) {
    ssize_t n = file_calls().write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : ENOSPC);
      // A piece cut short goes from the file again, so the log ends with a whole line.
      if (ftruncate(fd_, static_cast<off_t>(kept_bytes_)) == 0)
        lseek(fd_, static_cast<off_t>(kept_bytes_), SEEK_SET);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Counts only pieces written whole, which makes it the length to cut back to when a later piece
  // fails midway.
  if (error_.empty()) kept_bytes_ += done;
  pending_.clear();
}

void DaLog::fail(int error) {
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + std::strerror(error);
}

}  // namespace host
