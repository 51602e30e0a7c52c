/*
 * Moves a directory entry aside with a rename that never replaces, compares what was moved with
 * the listed identity, and hands it to the caller's two steps. Both steps get the private name,
 * since the entry no longer has its own by then. Any verdict but none leads to the rename back.
 */
#include "host/disk/exact_delete.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "host/disk/dos_errors.h"

namespace host {

namespace {
constexpr unsigned most_attempts = 100;

std::string private_name(unsigned attempt) {
  return ".quillmere-delete-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
}
}  // namespace

EntryIdentity identity_of(const struct stat& entry_status) {
  return {entry_status.st_dev, entry_status.st_ino, S_ISLNK(entry_status.st_mode)};
}

pc::DosError delete_exactly(int folder, const std::string& name, const EntryIdentity& listed,
                            const MovedEntryStep& refusal, const MovedEntryStep& remove) {
  std::string moved;
  for (unsigned attempt = 0;; ++attempt) {
    moved = private_name(attempt);
    if (renameat2(folder, name.c_str(), folder, moved.c_str(), RENAME_NOREPLACE) == 0) break;
    // Only a taken private name is worth another try; attempt 100 is the last, and its EEXIST is
    // returned like other errors.
    if (errno != EEXIST || attempt == most_attempts) return dos_error_of(errno);
  }
  struct stat status;
  pc::DosError verdict = pc::DosError::file_not_found;
  // A listed link skips `refusal` and goes straight to `remove`; a directory or FIFO keeps
  // file_not_found.
  if (fstatat(folder, moved.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      identity_of(status) == listed && (listed.is_link || S_ISREG(status.st_mode)))
    verdict = listed.is_link ? pc::DosError::none : refusal(moved, status);
  if (verdict == pc::DosError::none) verdict = remove(moved, status);
  if (verdict == pc::DosError::none) return verdict;
  // Not ours to delete: back under its name, unless something has taken
  // the name meanwhile; then it keeps the private one rather than harm that.
  renameat2(folder, moved.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
  return verdict;
}

}  // namespace host
