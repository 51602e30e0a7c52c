#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "host/disk/directory_search.h"
#include "host/disk/search_pattern.h"
#include "support/program_run.h"

namespace {

using host::DirectorySearch;
using pc::DosError;
using pc::FoundFile;
using testing_support::ScratchFolder;

// Every name a search lists, in its order.
std::vector<std::string> listing(DirectorySearch& search, const ScratchFolder& folder,
                                 std::string_view pattern) {
  std::vector<std::string> names;
  FoundFile found;
  for (DosError e = search.first(folder.path(), pattern, found); e == DosError::none;
       e = search.next(found))
    names.push_back(found.name);
  return names;
}

TEST(DirectorySearch, ListsNormalFilesSortedWithoutCase) {
  ScratchFolder folder;
  for (const char* name : {"b.raw", "A.RAW", "c.wav", "noext", "_under", ".hidden"})
    folder.write(name, "x");
  std::filesystem::create_directory(folder / "subdir.raw");
  std::filesystem::create_symlink(folder / "b.raw", folder / "link.raw");
  ASSERT_EQ(mkfifo((folder / "pipe.raw").c_str(), 0600), 0);
  DirectorySearch search;
  using Names = std::vector<std::string>;
  EXPECT_EQ(listing(search, folder, "*.*"), (Names{"A.RAW", "b.raw", "c.wav", "noext", "_under"}));
  EXPECT_EQ(listing(search, folder, "*.raw"), (Names{"A.RAW", "b.raw"}));
  EXPECT_EQ(listing(search, folder, "B.RAW"), (Names{"b.raw"}));
  EXPECT_EQ(listing(search, folder, "*.mp3"), Names{});
  FoundFile found;
  EXPECT_EQ(search.first(folder.path(), "*.mp3", found), DosError::no_more_files);
  EXPECT_EQ(search.first(folder / "missing", "*.*", found), DosError::path_not_found);
}

TEST(DirectorySearch, FillsSizeAttributeAndDate) {
  ScratchFolder folder;
  folder.write("take.raw", std::string(70000, 'x'));
  std::filesystem::last_write_time(
      folder / "take.raw",
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 60));
  folder.write("locked.raw", "");
  std::filesystem::permissions(folder / "locked.raw", std::filesystem::perms::owner_read);
  DirectorySearch search;
  FoundFile found;
  ASSERT_EQ(search.first(folder.path(), "*.*", found), DosError::none);
  EXPECT_EQ(found.name, "locked.raw");
  EXPECT_EQ(found.attribute, 0x01);
  ASSERT_EQ(search.next(found), DosError::none);
  EXPECT_EQ(found.size, 70000u);
  EXPECT_EQ(found.attribute, 0x20);
  EXPECT_EQ(found.date, (0 << 9) | (1 << 5) | 1);  // before 1980: 1 January 1980
}

// A run of 100 names is read without reading the rest of the directory; the
// names after it come in runs of their own, none twice.
TEST(DirectorySearch, StopsReadingAtTheHundredthName) {
  ScratchFolder folder;
  for (int i = 0; i < 250; ++i) folder.write("f" + std::to_string(i) + ".raw", "");
  DirectorySearch search;
  FoundFile found;
  ASSERT_EQ(search.first(folder.path(), "*.*", found), DosError::none);
  std::set<std::string> first_run{found.name};
  for (int i = 1; i < 100; ++i) {
    ASSERT_EQ(search.next(found), DosError::none);
    first_run.insert(found.name);
  }
  EXPECT_EQ(first_run.size(), 100u);
  EXPECT_LE(search.entries_read(), 102u);  // with "." and ".."
  std::vector<std::string> all = listing(search, folder, "*.*");
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 250u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.begin() + 100, host::listed_before));
}

TEST(DirectorySearch, DeletesOnlyTheRegularFileItFound) {
  ScratchFolder folder;
  auto find = [&](DirectorySearch& search, const char* name) {
    FoundFile found;
    return search.first(folder.path(), name, found);
  };
  DirectorySearch search;
  folder.write("gone.raw", "1");
  ASSERT_EQ(find(search, "GONE.RAW"), DosError::none);
  EXPECT_EQ(search.remove_found(), DosError::none);
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.raw"));
  EXPECT_EQ(search.remove_found(), DosError::file_not_found);

  folder.write("swapped.raw", "1");  // replaced by another file after the search
  ASSERT_EQ(find(search, "swapped.raw"), DosError::none);
  folder.write("other", "2");
  std::filesystem::rename(folder / "other", folder / "swapped.raw");
  EXPECT_EQ(search.remove_found(), DosError::file_not_found);
  EXPECT_TRUE(std::filesystem::exists(folder / "swapped.raw"));

  folder.write("now_a_dir", "1");  // replaced by a directory
  ASSERT_EQ(find(search, "now_a_dir"), DosError::none);
  std::filesystem::remove(folder / "now_a_dir");
  std::filesystem::create_directory(folder / "now_a_dir");
  EXPECT_EQ(search.remove_found(), DosError::file_not_found);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "now_a_dir"));

  folder.write("locked.raw", "1");  // read-only, as DOS refuses it
  std::filesystem::permissions(folder / "locked.raw", std::filesystem::perms::owner_read);
  ASSERT_EQ(find(search, "locked.raw"), DosError::none);
  EXPECT_EQ(search.remove_found(), DosError::access_denied);
  EXPECT_TRUE(std::filesystem::exists(folder / "locked.raw"));

  EXPECT_EQ(find(search, "nothing.raw"), DosError::no_more_files);
  EXPECT_EQ(search.remove_found(), DosError::file_not_found);
}

}  // namespace
