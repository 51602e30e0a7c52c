// The browser's delete moves the file into the desktop's trash, with the
// .trashinfo that lets a file manager put it back; every trash here is in
// a scratch folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/disk/host_disk.h"
#include "host/disk/trash.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using host::Removal;
using testing_support::ScratchFolder;

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct stat status_of(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(lstat(file.c_str(), &st), 0);
  return st;
}

// A trash of the test's own, as XDG_DATA_HOME names it.
class ScratchDataHome {
 public:
  ScratchDataHome() : before_(std::getenv("XDG_DATA_HOME")) {
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  }
  ~ScratchDataHome() { setenv("XDG_DATA_HOME", before_.c_str(), 1); }
  fs::path trash() const { return folder_ / "data" / "Trash"; }

 private:
  std::string before_;
  ScratchFolder folder_;
};

TEST(Trash, AFileGoesWithItsTrashInfoAndComesBackWhole) {
  ScratchDataHome home;
  ScratchFolder dir;
  const std::string contents = std::string("take one\0\xFF", 10) + std::string(70'000, 'x');
  dir.write("K.RAW", contents);
  Removal removal = host::remove_to_trash(dir / "K.RAW", status_of(dir / "K.RAW"));
  ASSERT_EQ(removal.how, Removal::How::trashed) << removal.error;
  EXPECT_FALSE(fs::exists(dir / "K.RAW"));
  EXPECT_EQ(removal.trashed_as, home.trash() / "files" / "K.RAW");
  std::string info = read_text(home.trash() / "info" / "K.RAW.trashinfo");
  const std::string head = "[Trash Info]\nPath=", date_key = "\nDeletionDate=";
  ASSERT_TRUE(info.starts_with(head)) << info;
  const std::size_t path_end = info.find(date_key);
  ASSERT_NE(path_end, std::string::npos) << info;
  const std::string path = info.substr(head.size(), path_end - head.size());
  const std::string date = info.substr(path_end + date_key.size());
  int year, month, day, hour, minute, second;
  EXPECT_EQ(date.size(), 20u) << date;  // YYYY-MM-DDThh:mm:ss and the line's end
  EXPECT_EQ(std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d\n", &year, &month, &day, &hour,
                        &minute, &second),
            6)
      << date;
  EXPECT_EQ(path, (dir / "K.RAW").lexically_normal().string());
  // Put back where the .trashinfo says, the file is as it was.
  fs::rename(removal.trashed_as, path);
  EXPECT_EQ(dir.read("K.RAW"), contents);
  // The trash's folders are private.
  EXPECT_EQ(status_of(home.trash()).st_mode & 0777, 0700u);
}

TEST(Trash, ASecondFileOfTheSameNameGetsANameOfItsOwn) {
  ScratchDataHome home;
  ScratchFolder dir;
  for (const char* contents : {"first", "second", "third"}) {
    dir.write("K.RAW", contents);
    ASSERT_EQ(host::remove_to_trash(dir / "K.RAW", status_of(dir / "K.RAW")).how,
              Removal::How::trashed);
  }
  EXPECT_EQ(read_text(home.trash() / "files" / "K.RAW"), "first");
  EXPECT_EQ(read_text(home.trash() / "files" / "K.RAW.2"), "second");
  EXPECT_EQ(read_text(home.trash() / "files" / "K.RAW.3"), "third");
  EXPECT_TRUE(fs::exists(home.trash() / "info" / "K.RAW.3.trashinfo"));
}

TEST(Trash, AFileReplacedSinceItWasIdentifiedIsLeftAlone) {
  ScratchDataHome home;
  ScratchFolder dir;
  dir.write("K.RAW", "listed");
  struct stat listed = status_of(dir / "K.RAW");
  fs::rename(dir / "K.RAW", dir / "moved away");  // its inode stays taken
  dir.write("K.RAW", "put there since");
  EXPECT_EQ(host::remove_to_trash(dir / "K.RAW", listed).how, Removal::How::failed);
  EXPECT_EQ(dir.read("K.RAW"), "put there since");
  EXPECT_FALSE(fs::exists(home.trash() / "info" / "K.RAW.trashinfo"));
}

// Where no trash can be made (a data home that cannot exist), the file is
// deleted for real, and the note says which happened.
TEST(Trash, WithoutATrashTheFileIsDeleted) {
  ScratchFolder dir;
  dir.write("blocker", "a file where the data home's folder would be");
  const char* before = std::getenv("XDG_DATA_HOME");
  std::string saved = before != nullptr ? before : "";
  setenv("XDG_DATA_HOME", (dir / "blocker" / "data").c_str(), 1);
  ScratchFolder files;
  files.write("K.RAW", "x");
  Removal removal = host::remove_to_trash(files / "K.RAW", status_of(files / "K.RAW"));
  setenv("XDG_DATA_HOME", saved.c_str(), 1);
  EXPECT_EQ(removal.how, Removal::How::deleted);
  EXPECT_FALSE(fs::exists(files / "K.RAW"));
  EXPECT_EQ(host::removal_note("K.RAW", Removal::How::trashed), "moved K.RAW to the trash");
  EXPECT_EQ(host::removal_note("K.RAW", Removal::How::deleted), "deleted K.RAW");
}

TEST(Trash, TheInfoEscapesThePathAsAUrl) {
  EXPECT_EQ(host::trash_info("/a b/%/\xC3\xA9t\xC3\xA9.raw", "2026-01-02T03:04:05"),
            "[Trash Info]\nPath=/a%20b/%25/%C3%A9t%C3%A9.raw\nDeletionDate=2026-01-02T03:04:05\n");
}

// The browser's delete, through the disk: into the trash, and told.
TEST(Trash, TheDisksDeleteMovesTheListedFileAndTellsIt) {
  ScratchDataHome home;
  ScratchFolder dir;
  dir.write("TAKE.RAW", "keep me");
  host::HostDisk disk(host::DriveMap{dir.path(), {}});
  std::string told;
  disk.on_removed([&](const std::string& note) { told = note; });
  pc::FoundFile found;
  ASSERT_EQ(disk.find_first("TAKE.RAW", found), pc::DosError::none);
  EXPECT_EQ(disk.remove_found(), pc::DosError::none);
  EXPECT_EQ(told, "moved TAKE.RAW to the trash");
  EXPECT_EQ(read_text(home.trash() / "files" / "TAKE.RAW"), "keep me");
  // The info names the place the file had, not the name it was moved aside to.
  const std::string info = read_text(home.trash() / "info" / "TAKE.RAW.trashinfo");
  EXPECT_NE(info.find("\nPath=" + (fs::canonical(dir.path()) / "TAKE.RAW").string() + "\n"),
            std::string::npos)
      << info;
}

}  // namespace
