/*
 * Searches for and deletes files in a scratch folder through the emulated DOS calls, checking both
 * the bytes of the transfer area and the real folder. A search needs the transfer area set first,
 * and find_next goes on from what find_first left there. Deletion takes that same block, so the
 * order is search, then delete.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "host/disk/host_disk.h"
#include "support/program_run.h"
#include "support/test_machine.h"

namespace {

using pc::DosError;
using testing_support::ScratchFolder;

const std::uint8_t* text(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

std::string name_field(const std::array<std::uint8_t, 60>& dta) {
  return reinterpret_cast<const char*>(dta.data() + 30);
}

// The order of the members matters: disk needs folder, machine needs disk, and dos refers into
// machine. The constructor body runs after them all, so the files appear once the disk already
// exists.
struct DosOnFolder {
  DosOnFolder() {
    folder.write("b.raw", std::string(0x012345, 'x'));
    folder.write("A.RAW", "");
    folder.write("c.wav", "");
  }
  ScratchFolder folder;
  host::HostDisk disk{host::DriveMap{folder.path(), {}}};
  testing_support::TestMachine machine{"", {.files = &disk}};
  pc::Dos& dos = machine.pc->dos;
  std::array<std::uint8_t, 60> dta{};
};

TEST(DosDirectory, FindFillsTheTransferArea) {
  DosOnFolder f;
  f.dta.fill(0xEE);
  f.dos.set_dta(f.dta.data());
  ASSERT_EQ(f.dos.find_first(text("*.raw")), DosError::none);
  EXPECT_EQ(f.dta[0], 0);  // the default drive
  // The star is spread over the eight name bytes as question marks, followed by three extension
  // bytes with no dot.
  EXPECT_EQ(std::string(f.dta.begin() + 1, f.dta.begin() + 12), "????????RAW");
  EXPECT_EQ(name_field(f.dta), "A.RAW");
  EXPECT_EQ(f.dta[21], 0x20);
  ASSERT_EQ(f.dos.find_next(), DosError::none);
  EXPECT_EQ(name_field(f.dta), "b.raw");
  // The size lies low byte first: 0x45, 0x23, 0x01, 0x00 give 0x012345, or 74,565 bytes.
  EXPECT_EQ(f.dta[26] | f.dta[27] << 8 | f.dta[28] << 16 | f.dta[29] << 24, 0x012345);
  EXPECT_EQ(f.dta[35], 0);     // the zero after the name, nothing of "A.RAW" left
  EXPECT_EQ(f.dta[43], 0xEE);  // bytes 43-59 untouched
  EXPECT_EQ(f.dos.find_next(), DosError::no_more_files);
  EXPECT_EQ(name_field(f.dta), "b.raw");
  // The drive map names a folder for the first drive alone, so B: fails as a path and not as an
  // empty search.
  EXPECT_EQ(f.dos.find_first(text("B:*.*")), DosError::path_not_found);
}

TEST(DosDirectory, DeleteTakesOnlyTheFileTheSearchLeftInTheControlBlock) {
  DosOnFolder f;
  f.dos.set_dta(f.dta.data());
  ASSERT_EQ(f.dos.find_first(text("B.RAW")), DosError::none);
  EXPECT_EQ(std::string(f.dta.begin() + 1, f.dta.begin() + 12), "B       RAW");
  std::array<std::uint8_t, 60> changed = f.dta;
  // The altered block now spells A.RAW, a file that does exist, so a delete that went by the name
  // alone would remove it; the end of the test checks that it survived.
  changed[1] = 'A';
  EXPECT_EQ(f.dos.delete_file(changed.data()), 0xFF);  // not what the search left
  EXPECT_TRUE(std::filesystem::exists(f.folder / "b.raw"));
  ASSERT_EQ(f.dos.find_first(text("B.RAW")), DosError::none);
  EXPECT_EQ(f.dos.delete_file(f.dta.data()), 0x00);
  EXPECT_FALSE(std::filesystem::exists(f.folder / "b.raw"));
  EXPECT_EQ(f.dos.delete_file(f.dta.data()), 0xFF);
  EXPECT_EQ(f.dos.find_first(text("B.RAW")), DosError::no_more_files);
  // The failed search before this leaves nothing that may be deleted.
  EXPECT_EQ(f.dos.delete_file(f.dta.data()), 0xFF);
  EXPECT_TRUE(std::filesystem::exists(f.folder / "A.RAW"));
  EXPECT_TRUE(std::filesystem::exists(f.folder / "c.wav"));
}

}  // namespace
