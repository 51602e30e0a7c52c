/*
 * Writes a file out of sight and swaps it in at commit. `fd_` says whether a file is open,
 * `beside_` holds a hidden name that still has to be renamed or removed, and `in_place_` says that
 * the target name already leads to this file. Creating picks one of three ways to make the file;
 * commit flushes it and, if needed, puts it in place, after which further commits only flush.
 * Failures before that point end in abandon, which leaves the earlier file alone.
 */
#include "host/disk/replacing_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/io/file_calls.h"

namespace host {

namespace {
constexpr std::size_t longest_kept_name = 200;  // room for the suffix within NAME_MAX
constexpr unsigned most_attempts = 100;

// Target GAME.SAV, process 4321 and attempt 0 give ".GAME.SAV.quillmere-4321-0".
std::string beside(const std::string& target, unsigned attempt) {
  return "." + target.substr(0, longest_kept_name) + ".quillmere-" + std::to_string(getpid()) +
         "-" + std::to_string(attempt);
}

// Tries `make` under the hidden names beside `target` until one is free.
template <typename Make>
int under_a_free_name(const std::string& target, std::string& name, Make make) {
  for (unsigned attempt = 0;; ++attempt) {
    name = beside(target, attempt);
    if (make(name.c_str())) return 0;
    if (errno != EEXIST || attempt == most_attempts) {
      int error = errno;
      // The name belongs to someone else or was never made, so it is forgotten; otherwise abandon
      // would unlink it.
      name.clear();
      return error;
    }
  }
}
}  // namespace

int ReplacingFile::create(int folder, const std::string& name, const struct stat* old) {
  abandon();
  // A copy of the descriptor, because commit and abandon need the folder after the caller may have
  // closed its own.
  folder_ = UniqueFd(fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!folder_) return errno;
  target_ = name;
  size_ = 0;
  write_failed_ = false;
  int error = make_unseen(old);
  if (error == 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0)
    error = errno == EWOULDBLOCK ? EACCES : errno;
  if (error == 0 && old != nullptr && !in_place_) {
    // The owner is set before the mode, since changing the owner can clear the set-user-ID and
    // set-group-ID bits.
    if (geteuid() == 0 && fchown(fd_, old->st_uid, old->st_gid) != 0) error = errno;
    if (error == 0 && fchmod(fd_, old->st_mode & 07777) != 0) error = errno;
  }
  if (error != 0) abandon();
  return error;
}

// A file with no name, else a hidden one beside the name, else (a folder
// that takes no new file) the earlier file itself.
int ReplacingFile::make_unseen(const struct stat* old) {
  in_place_ = false;
  fd_ = openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ >= 0) return 0;
  int error = errno;
  // These two errors mean that unnamed files are not supported here, by the file system or by the
  // kernel.
  if (error == EOPNOTSUPP || error == EISDIR) error = make_beside();
  if (error != EACCES || old == nullptr) return error;
  in_place_ = true;
  fd_ = openat(folder_.get(), target_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  return fd_ >= 0 ? 0 : errno;
}

int ReplacingFile::make_beside() {
  return under_a_free_name(target_, beside_, [this](const char* hidden) {
    fd_ = openat(folder_.get(), hidden, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd_ >= 0;
  });
}

int ReplacingFile::write_all(std::span<const std::uint8_t> from) {
  std::size_t done = 0;
  while (done < from.size()) {
    ssize_t n = file_calls().write(fd_, from.data() + done, from.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      int error = n < 0 ? errno : ENOSPC;
      // Nothing of a write that did not fit stays in the file.
      if (ftruncate(fd_, static_cast<off_t>(size_)) != 0 ||
          lseek(fd_, static_cast<off_t>(size_), SEEK_SET) < 0)
        error = errno;
      write_failed_ = true;
      return error;
    }
  }
  // Counts whole writes only, which makes it the length to cut back to: after writes of 100 and 50
  // bytes, a failed third one returns the file to 150.
  size_ += done;
  return 0;
}

// A file with no name gets its hidden one only now, so that a process
// killed while writing leaves nothing behind; the rename follows at once.
int ReplacingFile::put_in_place() {
  if (beside_.empty()) {
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    // linkat cannot replace an existing name, so the file is linked under a hidden one first and
    // the rename then replaces the target in one step.
    int error = under_a_free_name(target_, beside_, [&](const char* hidden) {
      return file_calls().linkat(AT_FDCWD, self.c_str(), folder_.get(), hidden,
                                 AT_SYMLINK_FOLLOW) == 0;
    });
    if (error != 0) return error;
  }
  if (file_calls().renameat(folder_.get(), beside_.c_str(), folder_.get(), target_.c_str()) != 0)
    return errno;
  beside_.clear();
  in_place_ = true;
  return 0;
}

int ReplacingFile::commit() {
  if (fd_ < 0) return 0;
  // Flushed before the rename, so that the name never passes to a file whose data may not have
  // reached the disk.
  int error = file_calls().fsync(fd_) != 0 ? errno : 0;
  if (error == 0 && !in_place_) error = put_in_place();
  if (error != 0 && !in_place_) abandon();
  return error;
}

int ReplacingFile::close() {
  if (write_failed_ && !in_place_) {
    abandon();
    return 0;
  }
  int error = commit();
  if (fd_ >= 0 && file_calls().close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  folder_.reset();
  return error;
}

void ReplacingFile::abandon() {
  if (fd_ >= 0) file_calls().close(fd_);
  fd_ = -1;
  // Needs `folder_`, which is therefore released last.
  if (!beside_.empty()) unlinkat(folder_.get(), beside_.c_str(), 0);
  beside_.clear();
  folder_.reset();
}

int ReplacingFile::overwrite_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // Only bytes already written may be changed: with 44 written, 44 bytes at offset 0 pass and at
  // offset 1 give EINVAL. pwrite leaves the file position alone, so the next write_all still
  // appends.
  if (offset + bytes.size() > size_) return EINVAL;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = file_calls().pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace host
