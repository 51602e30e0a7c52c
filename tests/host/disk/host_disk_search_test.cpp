/*
 * Searches through a whole disk, with drive letters, subfolders, wildcards and aliases, and checks
 * that a listed name leads back to the file it stands for. Names from find_first and find_next are
 * handed to open_read or to a new search, whose find remove_found then deletes. The disk remembers
 * its latest search, so the delete and the listing note both depend on what was called before
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "host/disk/host_disk.h"
#include "support/program_run.h"

namespace {

using host::HostDisk;
using pc::DosError;
using testing_support::ScratchFolder;

std::vector<std::string> listing(HostDisk& disk, std::string_view pattern) {
  std::vector<std::string> names;
  pc::FoundFile found;
  // A bad path ends the loop just as no match does, so tests of the error itself call find_first
  // directly.
  for (DosError e = disk.find_first(pattern, found); e == DosError::none; e = disk.find_next(found))
    names.push_back(found.name);
  return names;
}

std::string load(HostDisk& disk, const std::string& name) {
  pc::DosResult opened = disk.open_read(name);
  // A failure becomes text, so it shows up as a wrong entry when contents are compared.
  if (opened.error != DosError::none) return "error " + std::to_string(int(opened.error));
  std::vector<std::uint8_t> space(1000);
  pc::DosResult read = disk.read(opened.value, space);
  disk.close(opened.value);
  return std::string(space.begin(), space.begin() + read.value);
}

// Names the screen cannot show whole, each file holding its own name: what
// the listing shows opens and deletes that file and no other.
TEST(HostDiskSearch, EveryListedNameOpensAndDeletesItsOwnFile) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "b");
  // Three names differ only in case, others are too long or hold blanks, control characters or an
  // accent, and the last is a real file named just like an alias.
  const std::string host_names[] = {
      "twin.raw",    "TWIN.RAW",     "Twin.Raw",   "a long name for a take.raw",
      "two  blanks", "bell\x07.raw", "esc\x1b[2J", "caf\xc3\xa9.raw",
      "plain.raw",   "TWIN~1.RAW"};
  for (const std::string& name : host_names) {
    folder.write(name, name);
    folder.write("b/" + name, "b/" + name);
  }
  HostDisk disk(host::DriveMap{folder.path(), {{'B', folder / "b"}}});
  // "B:" and "b\" reach the same folder by drive and by path, so both must open the contents that
  // begin with "b/".
  for (const std::string prefix : {"", "B:", "b\\"}) {
    SCOPED_TRACE(prefix);
    std::vector<std::string> listed = listing(disk, prefix + "*.*");
    ASSERT_EQ(listed.size(), std::size(host_names));
    std::set<std::string> opened;
    for (const std::string& name : listed) {
      // Eight characters, a dot and three more make 12.
      EXPECT_LE(name.size(), 12u);
      EXPECT_TRUE(std::none_of(name.begin(), name.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
      // Being a set, it comes up short if two listed names open the same file.
      opened.insert(load(disk, prefix + name));
    }
    std::set<std::string> expected;
    for (const std::string& name : host_names) expected.insert((prefix.empty() ? "" : "b/") + name);
    EXPECT_EQ(opened, expected);
  }
  // Aliases are numbered by what the directory holds: each delete lists anew.
  for (std::vector<std::string> listed; !(listed = listing(disk, "*.*")).empty();) {
    const std::string& name = listed[listed.size() / 2];
    pc::FoundFile found;
    // Searching for the exact name makes this file the one to be deleted; the load below opens and
    // closes it in between, and the find must survive that.
    ASSERT_EQ(disk.find_first(name, found), DosError::none) << name;
    EXPECT_EQ(found.name, name);
    std::string contents = load(disk, name);
    ASSERT_EQ(disk.remove_found(), DosError::none) << name;
    // Each file holds its own host name, so the contents tell which path must be gone even when
    // the listed name is an alias.
    EXPECT_FALSE(std::filesystem::exists(folder / contents)) << name;
    EXPECT_TRUE(std::filesystem::exists(folder / "b" / contents)) << name;
    EXPECT_EQ(listing(disk, "*.*").size(), listed.size() - 1);
  }
}

TEST(HostDiskSearch, PatternsInOtherDirectoriesAndWhatIsNotThere) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "sub" / "deeper");
  folder.write("sub/deeper/take.raw", "");
  folder.write("sub/other.wav", "");
  HostDisk disk(host::DriveMap{folder.path(), {{'B', folder / "sub"}}});
  using Names = std::vector<std::string>;
  EXPECT_EQ(listing(disk, "SUB\\DEEPER\\*.RAW"), Names{"take.raw"});
  EXPECT_EQ(listing(disk, "B:*.*"), Names{"other.wav"});
  EXPECT_EQ(listing(disk, "B:\\deeper\\t*.*"), Names{"take.raw"});
  pc::FoundFile found;
  EXPECT_EQ(disk.find_first("B:*.*", found), DosError::none);
  // Drives count from A as 1, so B is 2.
  EXPECT_EQ(found.drive, 2);
  EXPECT_EQ(disk.find_next(found), DosError::no_more_files);
  EXPECT_EQ(disk.find_first("nowhere\\*.*", found), DosError::path_not_found);
  EXPECT_EQ(disk.find_first("Q:*.*", found), DosError::path_not_found);
  // An empty pattern matches nothing rather than being a bad path, and it leaves no find behind
  // for the delete.
  EXPECT_EQ(disk.find_first("", found), DosError::no_more_files);
  EXPECT_EQ(disk.remove_found(), DosError::file_not_found);
  EXPECT_EQ(disk.find_first("sub", found), DosError::no_more_files);  // a directory is not listed
}

// DOS's wildcards on the names as listed, long names by their aliases.
TEST(HostDiskSearch, WildcardsMatchAsDosMatchesThem) {
  ScratchFolder folder;
  for (const char* name : {"A.BIN", "AB.BIN", "ABC.BIN", "NOEXT", "x.y", "a long name.bin"})
    folder.write(name, "");
  HostDisk disk(host::DriveMap{folder.path(), {}});
  using Names = std::vector<std::string>;
  EXPECT_EQ(listing(disk, "*."), (Names{"NOEXT"}));
  // A question mark may stand for no character at the end of a part, so A.BIN matches; it never
  // stands for two, so ABC.BIN does not.
  EXPECT_EQ(listing(disk, "A?.BIN"), (Names{"A.BIN", "AB.BIN"}));
  // As each question mark may match nothing, eight and three of them cover every listed name.
  EXPECT_EQ(listing(disk, "????????.???"), listing(disk, "*.*"));
  EXPECT_EQ(listing(disk, "*.*").size(), 6u);
  // "a long name.bin" is matched by its alias: blanks dropped, six letters kept, then ~1.
  EXPECT_EQ(listing(disk, "ALONGN*.BIN"), (Names{"ALONGN~1.BIN"}));
  EXPECT_EQ(listing(disk, "A*.BIN"), (Names{"A.BIN", "AB.BIN", "ABC.BIN", "ALONGN~1.BIN"}));
}

// The status line tells when the listing shows only part of what matched.
TEST(HostDiskSearch, AListingOfMoreThanAHundredSaysSo) {
  ScratchFolder folder;
  for (int i = 0; i < 1234; ++i) folder.write("f" + std::to_string(i) + ".raw", "");
  HostDisk disk(host::DriveMap{folder.path(), {}});
  pc::FoundFile found;
  ASSERT_EQ(disk.find_first("*.*", found), DosError::none);
  EXPECT_EQ(disk.listing_note(), "100 of 1,234 files; P narrows the pattern");
  // Matches are f1, f10 to f19, f100 to f199 and f1000 to f1233: 1 + 10 + 100 + 234 = 345.
  ASSERT_EQ(disk.find_first("F1*.*", found), DosError::none);
  EXPECT_EQ(disk.listing_note(), "100 of 345 files; P narrows the pattern");
  // Only 1 + 10 + 34 = 45 names match, fewer than a hundred, so there is nothing to note.
  ASSERT_EQ(disk.find_first("F12*.*", found), DosError::none);
  EXPECT_EQ(disk.listing_note(), "");
  // Brings back a search that has a note, so the empty note below is due to opening a file.
  ASSERT_EQ(disk.find_first("*.*", found), DosError::none);
  EXPECT_EQ(disk.open_read("F1.RAW").error, DosError::none);
  EXPECT_EQ(disk.listing_note(), "");  // the listing is left
}

}  // namespace
