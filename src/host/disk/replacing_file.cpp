#include "host/disk/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/io/file_calls.h"

namespace host {

namespace {
constexpr std::size_t longest_kept_name = 200;  // room for the suffix within NAME_MAX

std::filesystem::path beside(const std::filesystem::path& target, unsigned attempt) {
  std::string name = target.filename().string().substr(0, longest_kept_name);
  return target.parent_path() /
         ("." + name + ".quillmere-" + std::to_string(getpid()) + "-" + std::to_string(attempt));
}
}  // namespace

int ReplacingFile::create(const std::filesystem::path& name) {
  abandon();
  target_ = name;
  struct stat old {};
  if (lstat(name.c_str(), &old) == 0 && S_ISLNK(old.st_mode)) {
    char* real = realpath(name.c_str(), nullptr);
    if (real == nullptr) return errno;
    target_ = real;
    std::free(real);
  }
  bool replacing = stat(target_.c_str(), &old) == 0;
  if (replacing) {
    if (!S_ISREG(old.st_mode)) return EACCES;
    if (access(target_.c_str(), W_OK) != 0) return errno;
  } else if (errno != ENOENT) {
    return errno;
  }
  for (unsigned attempt = 0; fd_ < 0; ++attempt) {
    beside_ = beside(target_, attempt);
    fd_ = ::open(beside_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
      int error = errno;
      beside_.clear();
      return error;
    }
  }
  size_ = 0;
  write_failed_ = false;
  if (replacing) {
    int error = 0;
    if (geteuid() == 0 && fchown(fd_, old.st_uid, old.st_gid) != 0) error = errno;
    if (error == 0 && fchmod(fd_, old.st_mode & 07777) != 0) error = errno;
    if (error != 0) {
      abandon();
      return error;
    }
  }
  return 0;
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
  size_ += done;
  return 0;
}

int ReplacingFile::commit() {
  if (beside_.empty()) return 0;
  int error = 0;
  if (file_calls().fsync(fd_) != 0 || file_calls().rename(beside_.c_str(), target_.c_str()) != 0)
    error = errno;
  if (error != 0) {
    abandon();
    return error;
  }
  beside_.clear();
  return 0;
}

int ReplacingFile::close() {
  if (write_failed_ && !beside_.empty()) {
    abandon();
    return 0;
  }
  int error = commit();
  if (fd_ >= 0 && file_calls().close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  return error;
}

void ReplacingFile::abandon() {
  if (fd_ >= 0) file_calls().close(fd_);
  fd_ = -1;
  if (!beside_.empty()) unlink(beside_.c_str());
  beside_.clear();
}

int ReplacingFile::overwrite_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (offset + bytes.size() > size_) return EINVAL;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace host
