#pragma once

// A real, small tmpfs for full-disk tests: mounted over a fresh folder when
// the test runs as root, unmounted again with the object.

#include <cstddef>
#include <filesystem>
#include <string>

namespace testing_support {

class SmallTmpfs {
 public:
  explicit SmallTmpfs(std::size_t bytes);
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  // Empty when mounted; else why not, for GTEST_SKIP.
  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string why_not_;
  bool mounted_ = false;
};

// Fills what is left of the file system with `file`, so that the next
// write finds the disk full.
void fill_up(const std::filesystem::path& file);

}  // namespace testing_support
