#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>

#include "host/disk/unique_fd.h"

namespace host {

// A file written under a name without harm to the file that has it: it
// grows unseen in the same folder (a file with no name where the file
// system allows one, else a hidden one beside the name) and takes the
// name's place, with the earlier file's owner and permissions, when
// committed. Every write goes in whole or not at all. Only where the folder
// lets no file be made but the earlier file may be written is that file
// written in place, flushed at each commit: such a save is not all or
// nothing. While open the file holds an exclusive lock (flock), so that
// another program sees it is being written. Calls return 0 or an errno value.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { abandon(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Begins a file for `name` in `folder` (a descriptor of it); `old` is the
  // regular file that has the name now, or null when none has.
  int create(int folder, const std::string& name, const struct stat* old);
  // All of `from`, or nothing of it (ENOSPC for a disk that took less).
  int write_all(std::span<const std::uint8_t> from);
  // Bytes already written, written again at `offset` (a header's counts).
  int overwrite_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // The file as it stands takes the name's place; on failure it is dropped.
  int commit();
  // Commits and closes, unless a write failed before any commit: then the
  // file is dropped and the earlier one stays.
  int close();
  // Closes without committing: a file in place keeps what it holds, one
  // not yet in place is removed.
  void abandon();

  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }

 private:
  int make_unseen(const struct stat* old);
  int make_beside();
  int put_in_place();

  int fd_ = -1;
  UniqueFd folder_;
  std::string target_;
  std::string beside_;  // the hidden name while it has one
  bool in_place_ = true;
  std::uint64_t size_ = 0;
  bool write_failed_ = false;
};

}  // namespace host
