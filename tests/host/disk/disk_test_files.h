/*
 * Gives the disk tests a way to save a file through a disk's DOS calls, and a way to turn a folder
 * into a map that can be compared whole.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/host_disk.h"
#include "support/program_run.h"

namespace disk_test {

// A view, not a copy: the string must outlive it. A temporary string lasts until the end of the
// call it is passed to, which is enough for one write.
inline std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Writes a whole file through the DOS calls and closes it.
inline pc::DosError save(host::HostDisk& disk, const std::string& name,
                         const std::string& contents) {
  pc::DosResult created = disk.create(name);
  if (created.error != pc::DosError::none) return created.error;
  pc::DosResult written = disk.write(created.value, bytes_of(contents));
  EXPECT_EQ(written.error, pc::DosError::none);
  EXPECT_EQ(written.value, contents.size());
  return disk.close(created.value);
}

// Every entry below `top` with what it holds (a link by where it leads).
inline std::map<std::string, std::string> tree(const std::filesystem::path& top) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    // Links are tested first, since is_regular_file follows them. The walk does not enter linked
    // directories, and whatever is neither link nor regular file stays "dir".
    std::string what = "dir";
    if (entry.is_symlink())
      what = "-> " + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      what = std::string(std::istreambuf_iterator<char>(std::ifstream(entry.path()).rdbuf()), {});
    seen[entry.path().lexically_relative(top).string()] = what;
  }
  return seen;
}

}  // namespace disk_test
