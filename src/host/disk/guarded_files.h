#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/disk_files.h"

// What a DOS create, replace or delete may not touch: a file that has no
// write permission for anyone, one of the program's own files, or one that
// another program is writing.

namespace host {

class GuardedFiles {
 public:
  GuardedFiles() = default;
  // The program's own files by name: its outputs, inputs and key script.
  explicit GuardedFiles(std::vector<std::filesystem::path> own) : own_(std::move(own)) {}

  // Why the regular file `name` of `folder`, whose status is given, may not
  // be replaced or deleted ("access denied"), or none. Even root may not:
  // the write bits are a DOS file's read-only attribute.
  pc::DosError refusal(int folder, const std::string& name, const struct stat& status) const;

  // Whether the file is one of the program's own.
  bool is_own(const struct stat& status) const;

 private:
  std::vector<std::filesystem::path> own_;
};

// Whether another open file of the entry holds a lock on it (flock), as a
// file being written does.
bool locked_by_another(int folder, const std::string& name);

}  // namespace host
