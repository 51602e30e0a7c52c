#include "host/disk/guarded_files.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>

#include "host/disk/unique_fd.h"

namespace host {

pc::DosError GuardedFiles::refusal(int folder, const std::string& name,
                                   const struct stat& status) const {
  bool read_only = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (read_only || is_own(status) || locked_by_another(folder, name))
    return pc::DosError::access_denied;
  return pc::DosError::none;
}

// Looked up at each call: an output is made after the disk, and the file
// that has the name now is the one the program writes.
bool GuardedFiles::is_own(const struct stat& status) const {
  return std::any_of(own_.begin(), own_.end(), [&](const std::filesystem::path& path) {
    struct stat own;
    return stat(path.c_str(), &own) == 0 && own.st_dev == status.st_dev &&
           own.st_ino == status.st_ino;
  });
}

bool locked_by_another(int folder, const std::string& name) {
  UniqueFd file(
      openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return false;
  return flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace host
