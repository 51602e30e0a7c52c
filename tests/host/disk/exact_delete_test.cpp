#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "disk_test_files.h"

// The browser's delete: a listing, then a fresh search for the name read
// back, then the delete. Whatever takes the listed file's place meanwhile
// is never deleted.

namespace {

namespace fs = std::filesystem;
using disk_test::tree;
using host::HostDisk;
using pc::DosError;
using testing_support::ScratchFolder;

struct Folder {
  Folder() {
    dir.write("take.raw", "listed");
    dir.write(".hidden", "hidden data");
  }
  // The browser's listing: "*.*".
  void list(HostDisk& disk) {
    pc::FoundFile found;
    ASSERT_EQ(disk.find_first("*.*", found), DosError::none);
    ASSERT_EQ(found.name, "take.raw");
  }
  // The listed file and the hidden one change places.
  void swap() {
    ASSERT_EQ(renameat2(AT_FDCWD, (dir / "take.raw").c_str(), AT_FDCWD, (dir / ".hidden").c_str(),
                        RENAME_EXCHANGE),
              0);
  }
  DosError delete_listed(HostDisk& disk) {
    pc::FoundFile found;
    if (disk.find_first("TAKE.RAW", found) != DosError::none) return DosError::file_not_found;
    return disk.remove_found();
  }
  ScratchFolder dir;
};

TEST(ExactDelete, AFileSwappedInAfterTheListingIsNotDeleted) {
  Folder f;
  HostDisk disk(host::DriveMap{f.dir.path(), {}});
  f.list(disk);
  f.swap();
  EXPECT_EQ(f.delete_listed(disk), DosError::file_not_found);
  EXPECT_EQ(f.dir.read("take.raw"), "hidden data");
  EXPECT_EQ(f.dir.read(".hidden"), "listed");
}

TEST(ExactDelete, AFileSwappedInAfterTheSearchIsNotDeleted) {
  Folder f;
  HostDisk disk(host::DriveMap{f.dir.path(), {}});
  f.list(disk);
  pc::FoundFile found;
  ASSERT_EQ(disk.find_first("TAKE.RAW", found), DosError::none);
  f.swap();
  EXPECT_EQ(disk.remove_found(), DosError::file_not_found);
  EXPECT_EQ(tree(f.dir.path()).size(), 2u);
  EXPECT_EQ(f.dir.read("take.raw"), "hidden data");
}

TEST(ExactDelete, TheListedFileGoesAndNothingElse) {
  Folder f;
  HostDisk disk(host::DriveMap{f.dir.path(), {}});
  f.list(disk);
  EXPECT_EQ(f.delete_listed(disk), DosError::none);
  EXPECT_EQ(tree(f.dir.path()), (std::map<std::string, std::string>{{".hidden", "hidden data"}}));
}

// A link to a file is listed like a file; its delete takes the link.
TEST(ExactDelete, ALinkGoesNeverWhatItLeadsTo) {
  ScratchFolder dir;
  fs::create_directory(dir / "sub");
  dir.write("sub/target.raw", "target");
  fs::create_symlink("sub/target.raw", dir / "link.raw");
  HostDisk disk(host::DriveMap{dir.path(), {{'D', dir.path()}}});
  pc::FoundFile found;
  ASSERT_EQ(disk.find_first("D:*.*", found), DosError::none);
  EXPECT_EQ(found.name, "link.raw");
  EXPECT_EQ(found.size, 6u);
  ASSERT_EQ(disk.find_first("D:LINK.RAW", found), DosError::none);
  EXPECT_EQ(disk.remove_found(), DosError::none);
  EXPECT_FALSE(fs::is_symlink(dir / "link.raw"));
  EXPECT_EQ(dir.read("sub/target.raw"), "target");
}

// A swapper exchanging the listed file with a hidden file and with a link
// as fast as it can, while the delete runs: each try deletes the listed
// file or nothing, never the hidden data or the link.
TEST(ExactDelete, ATightSwappingLoopNeverMakesItDeleteAnotherFile) {
  ScratchFolder dir;
  HostDisk disk(host::DriveMap{dir.path(), {}});
  int deleted = 0;
  for (int attempt = 0; attempt < 150; ++attempt) {
    dir.write("take.raw", "listed");
    dir.write(".hidden", "hidden data");
    fs::create_symlink(".hidden", dir / ".link");
    pc::FoundFile found;
    ASSERT_EQ(disk.find_first("*.*", found), DosError::none);
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
      const std::string take = dir / "take.raw";
      const std::string other = dir / (attempt % 2 == 0 ? ".hidden" : ".link");
      while (!stop) renameat2(AT_FDCWD, take.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    });
    if (disk.find_first("TAKE.RAW", found) == DosError::none &&
        disk.remove_found() == DosError::none)
      ++deleted;
    stop = true;
    swapper.join();
    auto left = tree(dir.path());
    int hidden = 0, links = 0, listed = 0;
    for (const auto& [name, what] : left) {
      hidden += what == "hidden data";
      links += what.starts_with("-> ");
      listed += what == "listed";
    }
    ASSERT_EQ(hidden, 1) << "try " << attempt;
    ASSERT_EQ(links, 1) << "try " << attempt;
    ASSERT_LE(listed, 1);
    for (const auto& [name, what] : left) ASSERT_FALSE(name.starts_with(".quillmere")) << name;
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
  }
  EXPECT_GT(deleted, 0);
}

}  // namespace
