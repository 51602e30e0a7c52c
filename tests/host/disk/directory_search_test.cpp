/*
 * Runs a folder search on real scratch folders and checks which entries it lists, in what order,
 * what it fills in for each, and which file its delete takes. A thin wrapper supplies the drive
 * and relative path the search expects, and a helper calls first and then next until an error ends
 * the loop. The search keeps state between calls: next goes on from the latest first, and
 * remove_found acts on the file found last, so the order of calls matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <set>

#include "host/disk/directory_search.h"
#include "host/disk/search_pattern.h"
#include "support/program_run.h"

namespace {

using host::DirectorySearch;
using pc::DosError;
using pc::FoundFile;
using testing_support::ScratchFolder;

// A search of a folder on the default drive, which nothing guards.
struct Searching {
  // Stands before the search because members are built in order and the search is built from it.
  host::GuardedFiles nothing_guarded;
  DirectorySearch search{nothing_guarded};
  DosError first(const std::filesystem::path& folder, std::string_view pattern, FoundFile& found) {
    // The drive is "/", so relative_path() drops the leading slash: /tmp/x is passed as tmp/x.
    return search.first({"/", false}, folder.relative_path(), pattern, found);
  }
  DosError next(FoundFile& found) { return search.next(found); }
  DosError remove_found() { return search.remove_found(); }
  std::uint64_t entries_read() const { return search.entries_read(); }
};

// Every name a search lists, in its order.
std::vector<std::string> listing(Searching& search, const ScratchFolder& folder,
                                 std::string_view pattern) {
  std::vector<std::string> names;
  FoundFile found;
  // Any error ends the loop, so a missing folder looks like an empty one here; tests that care
  // call first themselves.
  for (DosError e = search.first(folder.path(), pattern, found); e == DosError::none;
       e = search.next(found))
    names.push_back(found.name);
  return names;
}

TEST(DirectorySearch, ListsNormalFilesAndLinksToThemSortedWithoutCase) {
  ScratchFolder folder;
  for (const char* name : {"b.raw", "A.RAW", "c.wav", "noext", "_under", ".hidden"})
    folder.write(name, "x");
  std::filesystem::create_directory(folder / "subdir.raw");
  std::filesystem::create_symlink(folder / "b.raw", folder / "link.raw");
  // Matches *.raw by name but is neither a file nor a link to one, so it must stay out of the
  // listing.
  ASSERT_EQ(mkfifo((folder / "pipe.raw").c_str(), 0600), 0);
  Searching search;
  using Names = std::vector<std::string>;
  // A link counts by what it leads to: this one ends at a directory and the next at nothing, so
  // neither is listed.
  std::filesystem::create_symlink(folder / "subdir.raw", folder / "dirlink.raw");
  std::filesystem::create_symlink(folder / "gone", folder / "dangling.raw");
  // "_under" comes last because letters compare as capitals: '_' is 0x5F, above 'N' at 0x4E but
  // below 'n' at 0x6E.
  EXPECT_EQ(listing(search, folder, "*.*"),
            (Names{"A.RAW", "b.raw", "c.wav", "link.raw", "noext", "_under"}));
  EXPECT_EQ(listing(search, folder, "*.raw"), (Names{"A.RAW", "b.raw", "link.raw"}));
  EXPECT_EQ(listing(search, folder, "B.RAW"), (Names{"b.raw"}));
  EXPECT_EQ(listing(search, folder, "*.mp3"), Names{});
  FoundFile found;
  EXPECT_EQ(search.first(folder.path(), "*.mp3", found), DosError::no_more_files);
  EXPECT_EQ(search.first(folder / "missing", "*.*", found), DosError::path_not_found);
}

TEST(DirectorySearch, FillsSizeAttributeAndDate) {
  ScratchFolder folder;
  // Larger than 16 bits can hold: a size cut to 16 bits would read 4464.
  folder.write("take.raw", std::string(70000, 'x'));
  std::filesystem::last_write_time(
      folder / "take.raw",
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 60));
  folder.write("locked.raw", "");
  std::filesystem::permissions(folder / "locked.raw", std::filesystem::perms::owner_read);
  Searching search;
  FoundFile found;
  ASSERT_EQ(search.first(folder.path(), "*.*", found), DosError::none);
  EXPECT_EQ(found.name, "locked.raw");
  EXPECT_EQ(found.attribute, 0x01);
  ASSERT_EQ(search.next(found), DosError::none);
  EXPECT_EQ(found.size, 70000u);
  EXPECT_EQ(found.attribute, 0x20);
  // Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0, giving 0 + 32 + 1 =
  // 33.
  EXPECT_EQ(found.date, (0 << 9) | (1 << 5) | 1);  // before 1980: 1 January 1980
}

// However the folder orders them, the listing begins with the 100 smallest
// names, in order, and goes on with the rest, none twice.
TEST(DirectorySearch, ListsTheFirstHundredNamesOfTheWholeFolder) {
  ScratchFolder folder;
  std::vector<int> numbers(150);
  std::iota(numbers.begin(), numbers.end(), 0);
  // The fixed seed repeats one shuffled order of creation, so a sorted listing cannot come from
  // the order the files were made in.
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(23));
  for (int i : numbers) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", i);
    folder.write(name, "");
  }
  Searching search;
  std::vector<std::string> all = listing(search, folder, "*.*");
  ASSERT_EQ(all.size(), 150u);
  for (int i = 0; i < 150; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", i);
    ASSERT_EQ(all[i], name);
  }
  EXPECT_EQ(search.search.listing_matches(), 150u);
  // F100 to F149 match, and the count of matches below must follow this newer search.
  EXPECT_EQ(listing(search, folder, "F1*").size(), 50u);
  EXPECT_EQ(search.search.listing_matches(), 50u);
}

TEST(DirectorySearch, DeletesOnlyTheRegularFileItFound) {
  ScratchFolder folder;
  auto find = [&](Searching& search, const char* name) {
    FoundFile found;
    return search.first(folder.path(), name, found);
  };
  Searching search;
  folder.write("gone.raw", "1");
  ASSERT_EQ(find(search, "GONE.RAW"), DosError::none);
  EXPECT_EQ(search.remove_found(), DosError::none);
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.raw"));
  // A delete uses up the find, so a second one has nothing to act on.
  EXPECT_EQ(search.remove_found(), DosError::file_not_found);

  folder.write("swapped.raw", "1");  // replaced by another file after the search
  ASSERT_EQ(find(search, "swapped.raw"), DosError::none);
  folder.write("other", "2");
  // The newcomer has the same name and the same one-byte size, so only the file's identity tells
  // it from the one found.
  std::filesystem::rename(folder / "other", folder / "swapped.raw");
  EXPECT_EQ(search.remove_found(), DosError::file_not_found);
  EXPECT_TRUE(std::filesystem::exists(folder / "swapped.raw"));

  folder.write("nowadir", "1");  // replaced by a directory
  ASSERT_EQ(find(search, "nowadir"), DosError::none);
  std::filesystem::remove(folder / "nowadir");
  std::filesystem::create_directory(folder / "nowadir");
  EXPECT_EQ(search.remove_found(), DosError::file_not_found);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "nowadir"));

  folder.write("locked.raw", "1");  // read-only, as DOS refuses it
  std::filesystem::permissions(folder / "locked.raw", std::filesystem::perms::owner_read);
  ASSERT_EQ(find(search, "locked.raw"), DosError::none);
  // The folder is writable, so the system itself would allow this delete; the refusal has to come
  // from looking at the file's own mode.
  EXPECT_EQ(search.remove_found(), DosError::access_denied);
  EXPECT_TRUE(std::filesystem::exists(folder / "locked.raw"));

  // A search that finds nothing also forgets the earlier find; were locked.raw still remembered,
  // the delete would answer access_denied.
  EXPECT_EQ(find(search, "nothing.raw"), DosError::no_more_files);
  EXPECT_EQ(search.remove_found(), DosError::file_not_found);
}

}  // namespace
