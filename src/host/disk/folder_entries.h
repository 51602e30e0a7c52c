#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/below_root.h"

// What a folder holds, as DOS's names and searches see it.

namespace host {

struct DirectoryEntry {
  std::string name;  // as this computer spells it (UTF-8)
  bool is_directory = false;
  // What a directory search lists: a regular file whose name does not begin
  // with a dot, or a link to one that stays on the drive.
  bool is_normal_file = false;
  bool is_link = false;
};

struct FolderEntries {
  std::vector<DirectoryEntry> entries;  // every entry but "." and ".."
  std::uint64_t read = 0;               // directory entries read, "." and ".." included
};

// The entries of the folder at `relative` below the drive's root, which
// `folder` (any descriptor of it) is; nullopt when it cannot be read. Types
// come from the folder itself; only links are followed, each on the drive.
std::optional<FolderEntries> read_folder(int folder, const DriveRoot& drive,
                                         const std::filesystem::path& relative);

}  // namespace host
