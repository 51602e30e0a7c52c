/*
 * Drives a HostDisk through its DOS calls on real folders and compares the outcome with what
 * std::filesystem and the scratch folder then show on the host. Most tests build the disk through
 * DiskInFolder, and save and load wrap the usual sequences of create, write and close or open,
 * read and close. Contents written to a new file reach its name at close or at commit, whichever
 * comes first, and several tests look at the host file between those steps. Results come back as a
 * DosError beside a value, which is a handle or a byte count.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "host/disk/host_disk.h"
#include "pc/machine_stop.h"
#include "support/failing_calls.h"
#include "support/program_run.h"
#include "support/small_tmpfs.h"

namespace {

using host::HostDisk;
using pc::DosError;
using testing_support::ScratchFolder;

// The span only views the string's storage. Passing a literal works because the temporary string
// lives until the end of the full expression, which includes the disk call.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A disk whose start directory is a scratch folder, with drive A: on its
// subfolder "a".
struct DiskInFolder {
  // The member dir is already constructed when this body runs. The subfolder is also one of the
  // two entries that a later test counts in the start directory.
  DiskInFolder() { std::filesystem::create_directory(dir / "a"); }
  std::unique_ptr<HostDisk> make() {
    return std::make_unique<HostDisk>(host::DriveMap{dir.path(), {{'A', dir / "a"}}});
  }
  // Tests declare the DiskInFolder before the disk made from it, so the disk is destroyed first,
  // while its folder still exists.
  ScratchFolder dir;
};

// Writes a whole file through the DOS calls and closes it.
DosError save(HostDisk& disk, const std::string& name, const std::string& contents) {
  // Errors of create and close go back to the caller, which may expect them; a failed or short
  // write counts as a test failure right here.
  pc::DosResult created = disk.create(name);
  if (created.error != DosError::none) return created.error;
  pc::DosResult written = disk.write(created.value, bytes_of(contents));
  EXPECT_EQ(written.error, DosError::none);
  EXPECT_EQ(written.value, contents.size());
  return disk.close(created.value);
}

// A failed open comes back as text such as "error 2", so a comparison with the expected contents
// fails and shows the code.
std::string load(HostDisk& disk, const std::string& name) {
  pc::DosResult opened = disk.open_read(name);
  if (opened.error != DosError::none) return "error " + std::to_string(int(opened.error));
  std::vector<std::uint8_t> space(70000);
  // One read fetches the whole file, so contents beyond 65535 bytes, the most a 16-bit count can
  // ask for, would be cut off.
  pc::DosResult read = disk.read(opened.value, std::span(space).first(65535));
  EXPECT_EQ(disk.close(opened.value), DosError::none);
  return std::string(space.begin(), space.begin() + read.value);
}

TEST(HostDisk, WhatCannotBeOpenedSaysWhyInDosCodes) {
  DiskInFolder f;
  std::filesystem::create_directory(f.dir / "folder");
  mkfifo((f.dir / "fifo").c_str(), 0600);  // no writer: an open that blocked would hang here
  auto disk = f.make();
  // Names that lead to something other than a regular file give access_denied, while an unmapped
  // drive, a missing folder, an empty name or a bare root gives path_not_found. "FOLDER" finds
  // "folder", since lookup ignores case.
  const std::pair<const char*, DosError> cases[] = {
      {"missing.raw", DosError::file_not_found}, {"nodir\\x.raw", DosError::path_not_found},
      {"folder", DosError::access_denied},       {"FOLDER", DosError::access_denied},
      {"fifo", DosError::access_denied},         {"\\dev\\null", DosError::access_denied},
      {"Z:x.raw", DosError::path_not_found},     {"", DosError::path_not_found},
      {"A:.", DosError::access_denied},          {"A:\\", DosError::path_not_found},
  };
  for (const auto& [name, error] : cases) {
    EXPECT_EQ(disk->open_read(name).error, error) << name;
    // A missing file is the one case left out here, because create would succeed and make it.
    if (error != DosError::file_not_found) {
      EXPECT_EQ(disk->create(name).error, error) << name;
    }
  }
  EXPECT_EQ(disk->create("nodir\\x.raw").error, DosError::path_not_found);
  // The refused creates must also have left the fifo and the folder as they were, not replaced
  // them with files.
  EXPECT_TRUE(std::filesystem::is_fifo(f.dir / "fifo"));
  EXPECT_TRUE(std::filesystem::is_empty(f.dir / "folder"));
}

TEST(HostDisk, FilesGoWhereTheirDosNamesLead) {
  DiskInFolder f;
  auto disk = f.make();
  // A new file keeps the letter case it was given. Later lookups ignore case, and the drive letter
  // and either slash are accepted in any of these forms.
  ASSERT_EQ(save(*disk, "a:\\Take.RAW", "one"), DosError::none);
  EXPECT_EQ(f.dir.read("a/Take.RAW"), "one");
  EXPECT_EQ(load(*disk, "A:TAKE.raw"), "one");
  ASSERT_EQ(save(*disk, "A:/take.raw", "two"), DosError::none);  // the same file, written over
  EXPECT_EQ(f.dir.read("a/Take.RAW"), "two");
  EXPECT_FALSE(std::filesystem::exists(f.dir / "a/take.raw"));
  ASSERT_EQ(save(*disk, "empty", ""), DosError::none);
  EXPECT_TRUE(std::filesystem::is_empty(f.dir / "empty"));
}

TEST(HostDisk, NewFilesHonourTheUmaskAndOldOnesKeepTheirPermissions) {
  DiskInFolder f;
  auto disk = f.make();
  // A new file asks for 0666, and the mask 027 takes away group write and everything for others,
  // leaving 0640. The umask belongs to the whole process, so it is put back before the assertion
  // that could leave the test early.
  mode_t was = umask(027);
  DosError made = save(*disk, "new.raw", "n");
  umask(was);
  ASSERT_EQ(made, DosError::none);
  EXPECT_EQ(std::filesystem::status(f.dir / "new.raw").permissions(), std::filesystem::perms(0640));
  f.dir.write("old.raw", "old");
  // 0604 is neither the 0640 above nor the 0644 of the common umask 022, so a file made afresh in
  // place of the old one would show.
  chmod((f.dir / "old.raw").c_str(), 0604);
  ASSERT_EQ(save(*disk, "old.raw", "new"), DosError::none);
  EXPECT_EQ(std::filesystem::status(f.dir / "old.raw").permissions(), std::filesystem::perms(0604));
  // Through a link, the file it leads to is written; the link stays.
  std::filesystem::create_symlink("old.raw", f.dir / "link.raw");
  ASSERT_EQ(save(*disk, "link.raw", "via link"), DosError::none);
  EXPECT_TRUE(std::filesystem::is_symlink(f.dir / "link.raw"));
  EXPECT_EQ(f.dir.read("old.raw"), "via link");
}

TEST(HostDisk, AnEarlierFileStaysWholeUntilTheNewOneIsClosed) {
  DiskInFolder f;
  f.dir.write("keep.raw", "earlier");
  {
    auto disk = f.make();
    pc::DosResult created = disk->create("keep.raw");
    ASSERT_EQ(disk->write(created.value, bytes_of("later")).value, 5);
    EXPECT_EQ(f.dir.read("keep.raw"), "earlier");
    // The program stops here, the file never closed.
  }
  EXPECT_EQ(f.dir.read("keep.raw"), "earlier");
  // The two entries are the subfolder "a" and keep.raw: destroying the disk with the file still
  // open leaves no half-written file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.path()), {}), 2);
  {
    auto disk = f.make();
    pc::DosResult created = disk->create("keep.raw");
    // Commit puts the still empty new file in the earlier one's place at once. From then on writes
    // go to the visible file, and destroying the disk no longer brings the old contents back.
    ASSERT_EQ(disk->commit(created.value), DosError::none);
    EXPECT_EQ(f.dir.read("keep.raw"), "");  // committed: it is the file now
    ASSERT_EQ(disk->write(created.value, bytes_of("block")).value, 5);
  }
  EXPECT_EQ(f.dir.read("keep.raw"), "block");  // a committed file keeps what it holds
}

TEST(HostDisk, HandlesAreDosHandles) {
  DiskInFolder f;
  f.dir.write("x.raw", "x");
  auto disk = f.make();
  std::vector<std::uint16_t> handles;
  for (int i = 0; i < HostDisk::handle_count; ++i) {
    pc::DosResult opened = disk->open_read("x.raw");
    ASSERT_EQ(opened.error, DosError::none);
    EXPECT_EQ(opened.value, HostDisk::first_handle + i);
    handles.push_back(opened.value);
  }
  EXPECT_EQ(disk->open_read("x.raw").error, DosError::too_many_open_files);
  EXPECT_EQ(disk->create("y.raw").error, DosError::too_many_open_files);
  std::uint8_t byte = 0;
  // An open handle used the wrong way gives access_denied, which is distinct from the
  // invalid_handle of a closed one.
  EXPECT_EQ(disk->write(handles[0], bytes_of("no")).error, DosError::access_denied);
  EXPECT_EQ(disk->close(handles[3]), DosError::none);
  EXPECT_EQ(disk->close(handles[3]), DosError::invalid_handle);
  EXPECT_EQ(disk->read(handles[3], std::span(&byte, 1)).error, DosError::invalid_handle);
  // Every handle except handles[3] is open at this point, so these numbers fail because they lie
  // outside the range the disk hands out.
  for (std::uint16_t wrong : {0, 4, 20, 0xFFFF})
    EXPECT_EQ(disk->read(wrong, std::span(&byte, 1)).error, DosError::invalid_handle) << wrong;
  EXPECT_EQ(disk->open_read("x.raw").value, handles[3]);  // the lowest free one
}

TEST(HostDisk, AFailedReadChangesNothingItWasGiven) {
  DiskInFolder f;
  auto disk = f.make();
  // A regular file whose read fails: this process's memory at address 0.
  pc::DosResult opened = disk->open_read("\\proc\\self\\mem");
  ASSERT_EQ(opened.error, DosError::none);
  // The fill value makes any byte the failed read touched stand out in the comparison below.
  std::vector<std::uint8_t> space(100, 0x5A);
  pc::DosResult read = disk->read(opened.value, space);
  EXPECT_EQ(read.error, DosError::access_denied);
  EXPECT_EQ(space, std::vector<std::uint8_t>(100, 0x5A));
}

// A read that waits on a slow disk is interrupted by the break's signal:
// the break ends the program there, and without one the read goes on.
TEST(HostDisk, AnInterruptedReadObeysABreakAndOtherwiseGoesOn) {
  using testing_support::FileCall;
  using testing_support::FileFault;
  DiskInFolder f;
  f.dir.write("x.raw", std::string(1000, 'x'));
  for (bool with_break : {false, true}) {
    SCOPED_TRACE(with_break);
    // The settings hold a pointer to this object, so it is declared before the disk and outlives
    // it.
    pc::BreakRequest breaks;
    host::HostDiskSettings settings;
    settings.breaks = &breaks;
    HostDisk disk(host::DriveMap{f.dir.path(), {}}, settings);
    pc::DosResult opened = disk.open_read("x.raw");
    // Set up after the open, so that a read made while opening cannot be the one that is
    // interrupted.
    testing_support::FailingCalls calls(
        FileFault{FileCall::read, 1, FileFault::Kind::interrupted_once});
    // Runs at the moment of the interruption, inside disk.read, so the break is already pending
    // when the disk decides whether to try again.
    calls.on_strike = [&] {
      if (with_break) breaks.request(pc::StopReason::terminated);
    };
    std::vector<std::uint8_t> space(1000);
    if (!with_break) {
      // The retry happens inside the disk: one call still delivers all 1000 bytes, and the caller
      // sees no short read.
      pc::DosResult read = disk.read(opened.value, space);
      EXPECT_EQ(read.value, 1000);
      EXPECT_EQ(space, std::vector<std::uint8_t>(1000, 'x'));
      continue;
    }
    try {
      disk.read(opened.value, space);
      ADD_FAILURE() << "the read went on after the break";
    } catch (const pc::MachineStop& stop) {
      EXPECT_EQ(stop.why, pc::StopReason::terminated);
    }
    // Without this check the break case could pass although the interruption never happened.
    EXPECT_TRUE(calls.struck());
  }
}

TEST(HostDisk, AFullDiskTakesWholeWritesOrNothing) {
  testing_support::SmallTmpfs tmpfs(64 * 1024);
  if (!tmpfs.why_not().empty()) GTEST_SKIP() << tmpfs.why_not();
  HostDisk disk(host::DriveMap{tmpfs.path(), {}});
  ASSERT_EQ(save(disk, "saved.raw", std::string(8192, 's')), DosError::none);
  testing_support::fill_up(tmpfs.path() / "filler");
  std::string big(16384, 'b');
  // Written over on a full disk: the write takes nothing and the close
  // leaves the earlier file.
  pc::DosResult created = disk.create("saved.raw");
  ASSERT_EQ(created.error, DosError::none);
  // A full disk shows in the byte count, as in DOS. Nothing was taken, so the close that follows
  // succeeds and must not replace the 8192 saved bytes with an empty file.
  EXPECT_EQ(disk.write(created.value, bytes_of(big)).value, 0);
  EXPECT_EQ(disk.close(created.value), DosError::none);
  EXPECT_EQ(load(disk, "saved.raw"), std::string(8192, 's'));
  // A stream committed at its start keeps its whole blocks.
  std::filesystem::remove(tmpfs.path() / "filler");
  created = disk.create("stream.raw");
  ASSERT_EQ(disk.commit(created.value), DosError::none);
  // Of the 65536 bytes 8192 are in use, so at most three blocks of 16384 fit. The loop ends at the
  // first write that comes short, and the exact file size below shows that no part of that block
  // stayed behind.
  std::size_t blocks = 0;
  while (disk.write(created.value, bytes_of(big)).value == big.size()) ++blocks;
  EXPECT_GT(blocks, 0u);
  EXPECT_EQ(disk.close(created.value), DosError::none);
  EXPECT_EQ(std::filesystem::file_size(tmpfs.path() / "stream.raw"), blocks * big.size());
  EXPECT_EQ(load(disk, "saved.raw"), std::string(8192, 's'));
}

}  // namespace
