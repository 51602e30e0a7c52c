#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace host {

// A file written under a name without harm to the file that has it: it
// grows beside the name (a hidden file in the same directory) and takes the
// name's place, with the earlier file's permissions, when committed. Every
// write goes in whole or not at all. Calls return 0 or an errno value.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { abandon(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Begins a file for `name`; an existing one must be a regular file this
  // process may write. A link is followed: the file it leads to is replaced.
  int create(const std::filesystem::path& name);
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
  // still beside its name is removed.
  void abandon();

  bool is_open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::filesystem::path target_;
  std::filesystem::path beside_;  // empty once the file is in place
  std::uint64_t size_ = 0;
  bool write_failed_ = false;
};

}  // namespace host
