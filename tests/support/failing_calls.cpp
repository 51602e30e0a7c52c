/*
 * Makes a chosen file call fail on purpose, so that tests can see how the host code copes. While a
 * FailingCalls lives, the host's file calls go through the wrappers here. Each wrapper asks
 * strike, which counts the call and decides whether it runs as asked, runs with a smaller count or
 * fails with errno set.
 */
#include "support/failing_calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/io/file_calls.h"

namespace testing_support {

namespace {
// The wrappers are plain functions with no object to carry, so they find the living FailingCalls
// here.
FailingCalls* in_place = nullptr;

// What the call does under the fault: nullopt, the system's call; else its result.
template <typename System>
auto with_fault(FileCall call, std::size_t count, System system) -> decltype(system(count)) {
  // A result of zero or more is a reduced count: the system call still runs, but on fewer bytes.
  std::optional<long> struck = in_place->strike(call, count);
  if (!struck) return system(count);
  if (*struck < 0) return -1;
  return system(static_cast<std::size_t>(*struck));
}

ssize_t read(int fd, void* into, std::size_t n) {
  return with_fault(FileCall::read, n, [&](std::size_t c) { return ::read(fd, into, c); });
}
ssize_t write(int fd, const void* from, std::size_t n) {
  return with_fault(FileCall::write, n, [&](std::size_t c) { return ::write(fd, from, c); });
}
ssize_t pwrite(int fd, const void* from, std::size_t n, off_t at) {
  return with_fault(FileCall::pwrite, n, [&](std::size_t c) { return ::pwrite(fd, from, c, at); });
}
int fsync(int fd) {
  return with_fault(FileCall::fsync, 0, [&](std::size_t) { return ::fsync(fd); });
}
int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  return with_fault(FileCall::rename, 0,
                    [&](std::size_t) { return ::renameat(from_folder, from, to_folder, to); });
}
int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  return with_fault(FileCall::link, 0,
                    [&](std::size_t) { return ::linkat(from_folder, from, to_folder, to, flags); });
}
// Any strike means failure here, and with_fault would leave the descriptor open. The errno set by
// strike is kept across the real close, which may change it.
int close(int fd) {
  if (!in_place->strike(FileCall::close, 0)) return ::close(fd);
  int error = errno;
  ::close(fd);  // a close that fails has still let the descriptor go, as on Linux
  errno = error;
  return -1;
}

// Filled by position, so the order must follow the members of host::FileCalls.
constexpr host::FileCalls failing{read, write, pwrite, fsync, renameat, linkat, close};
}  // namespace

std::string name_of(FileCall call) {
  // Indexed by the enum's value, so the names must keep the order of FileCall.
  static constexpr const char* names[] = {"read",   "write", "pwrite", "fsync",
                                          "rename", "link",  "close"};
  return names[static_cast<std::size_t>(call)];
}

std::string describe(const FileFault& fault) {
  std::string what = fault.kind == FileFault::Kind::short_then_full    ? "a short write"
                     : fault.kind == FileFault::Kind::interrupted_once ? "EINTR once"
                                                                       : std::strerror(fault.error);
  return name_of(fault.call) + " #" + std::to_string(fault.k) + ": " + what;
}

// Gives four faults for write and pwrite and three for other calls; EINTR is not among them.
std::vector<FileFault> faults_at(FileCall call, std::size_t k) {
  using Kind = FileFault::Kind;
  std::vector<FileFault> faults;
  for (int error : {ENOSPC, EIO, EFBIG}) faults.push_back({call, k, Kind::fails, error});
  if (call == FileCall::write || call == FileCall::pwrite)
    faults.push_back({call, k, Kind::short_then_full});
  return faults;
}

FailingCalls::FailingCalls(std::optional<FileFault> fault) : fault_(fault) {
  // Checked before anything changes, so the object already in place keeps working.
  if (in_place != nullptr) throw std::logic_error("one FailingCalls at a time");
  in_place = this;
  host::use_file_calls(&failing);
}

FailingCalls::~FailingCalls() {
  // The table goes first, since the wrappers use in_place without a null check.
  host::use_file_calls(nullptr);
  in_place = nullptr;
}

// Calls are counted per kind from 1, even with no fault set. From the k-th on, a failing call
// keeps failing, while EINTR strikes the k-th alone.
std::optional<long> FailingCalls::strike(FileCall call, std::size_t count) {
  std::size_t made = ++counts_[static_cast<std::size_t>(call)];
  if (!fault_ || fault_->call != call || made < fault_->k) return std::nullopt;
  bool first = made == fault_->k;
  if (first) {
    struck_ = true;
    // Runs before errno is set, so nothing it does can disturb the error reported.
    if (on_strike) on_strike();
  }
  switch (fault_->kind) {
    case FileFault::Kind::interrupted_once:
      if (!first) return std::nullopt;
      errno = EINTR;
      return -1;
    case FileFault::Kind::short_then_full:
      // With k = 2 and writes of 10 bytes, the second writes 5 and the third fails with ENOSPC. A
      // count of 1 or 0 cannot be shortened usefully and fails at once.
      if (first && count > 1) return static_cast<long>(count / 2);
      errno = ENOSPC;
      return -1;
    case FileFault::Kind::fails:
      break;
  }
  errno = fault_->error;
  return -1;
}

}  // namespace testing_support
