#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "disk_test_files.h"

// Names that must reach the file they name, and no other: links out of a
// mapped drive, aliases beside real names, read-only and guarded files,
// wildcards, and saves that leave nothing behind.

namespace {

namespace fs = std::filesystem;
using disk_test::bytes_of;
using disk_test::save;
using disk_test::tree;
using host::HostDisk;
using pc::DosError;
using testing_support::ScratchFolder;

// A drive D: on DIR beside a folder "outside", with links out of it at
// every depth, relative and absolute, and one that stays inside.
struct DriveWithLinks {
  DriveWithLinks() {
    fs::create_directories(top / "DIR" / "sub");
    fs::create_directories(top / "outside");
    top.write("outside/secret.raw", "secret");
    top.write("DIR/in.raw", "inside");
    fs::create_symlink("../outside", top / "DIR" / "lnk");
    fs::create_symlink("../outside/secret.raw", top / "DIR" / "flink");
    fs::create_symlink("../../outside/secret.raw", top / "DIR" / "sub" / "deep");
    fs::create_symlink(top / "outside" / "secret.raw", top / "DIR" / "abs");
    fs::create_symlink("../outside/new.raw", top / "DIR" / "toward");  // a file yet to be made
    fs::create_symlink("in.raw", top / "DIR" / "inlink");
    fs::create_symlink("../in.raw", top / "DIR" / "sub" / "up");
  }
  HostDisk disk() const { return HostDisk(host::DriveMap{top.path(), {{'D', top / "DIR"}}}); }
  ScratchFolder top;
};

TEST(MappedDrive, NoLinkLeadsOutOfItsFolder) {
  DriveWithLinks f;
  HostDisk disk = f.disk();
  auto outside = tree(f.top / "outside");
  for (const char* name : {"D:flink", "D:lnk\\x.raw", "D:LNK\\SECRET.RAW", "D:sub\\deep", "D:abs",
                           "D:toward", "D:lnk\\..\\..\\outside\\secret.raw"}) {
    EXPECT_EQ(save(disk, name, "overwritten"), DosError::path_not_found) << name;
    EXPECT_EQ(disk.open_read(name).error, DosError::path_not_found) << name;
  }
  pc::FoundFile found;
  EXPECT_EQ(disk.find_first("D:LNK\\*.*", found), DosError::path_not_found);
  // A listing of the drive shows only the links that stay on it; deleting
  // everything it shows touches nothing outside.
  std::vector<std::string> names;
  for (DosError e = disk.find_first("D:*.*", found); e == DosError::none; e = disk.find_next(found))
    names.push_back(found.name);
  EXPECT_EQ(names, (std::vector<std::string>{"in.raw", "inlink"}));
  EXPECT_EQ(tree(f.top / "outside"), outside);
}

TEST(MappedDrive, LinksThatStayOnItAreFollowed) {
  DriveWithLinks f;
  HostDisk disk = f.disk();
  ASSERT_EQ(save(disk, "D:sub\\up", "through a link"), DosError::none);
  EXPECT_EQ(f.top.read("DIR/in.raw"), "through a link");
  EXPECT_TRUE(fs::is_symlink(f.top / "DIR" / "sub" / "up"));
  // The default drive keeps this computer's meaning: a link leads anywhere.
  HostDisk start(host::DriveMap{f.top / "DIR", {}});
  ASSERT_EQ(save(start, "flink", "on purpose"), DosError::none);
  EXPECT_EQ(f.top.read("outside/secret.raw"), "on purpose");
}

TEST(DosNamesOnDisk, ANameAlwaysReachesTheFileOfThatName) {
  ScratchFolder dir;
  dir.write("x y", "long name");
  dir.write("XY~1", "real name");
  HostDisk disk(host::DriveMap{dir.path(), {}});
  ASSERT_EQ(save(disk, "XY~1", "saved"), DosError::none);
  EXPECT_EQ(dir.read("XY~1"), "saved");
  EXPECT_EQ(dir.read("x y"), "long name");
  pc::FoundFile found;
  ASSERT_EQ(disk.find_first("XY*.*", found), DosError::none);
  EXPECT_EQ(found.name, "XY~1");
  ASSERT_EQ(disk.find_next(found), DosError::none);
  EXPECT_EQ(found.name, "XY~2");  // the alias misses the real name
  ASSERT_EQ(save(disk, "xy~2", "by its alias"), DosError::none);
  EXPECT_EQ(dir.read("x y"), "by its alias");
}

TEST(DosNamesOnDisk, WildcardsNameNoFileAndTrailingDotsGo) {
  ScratchFolder dir;
  dir.write("a1b", "a1b");
  HostDisk disk(host::DriveMap{dir.path(), {}});
  auto before = tree(dir.path());
  for (const char* name : {"*.RAW", "a?b", "*", "SUB?\\x.raw"}) {
    EXPECT_EQ(disk.create(name).error, DosError::path_not_found) << name;
    EXPECT_EQ(disk.open_read(name).error, DosError::path_not_found) << name;
  }
  EXPECT_EQ(tree(dir.path()), before);
  ASSERT_EQ(save(disk, "TD.", "dot"), DosError::none);
  EXPECT_EQ(dir.read("TD"), "dot");
  EXPECT_FALSE(fs::exists(dir / "TD."));
}

// As root too: no write bit is DOS's read-only attribute.
TEST(GuardedFiles, ReadOnlyFilesAreNotReplaced) {
  ScratchFolder dir;
  dir.write("locked.raw", "keep");
  chmod((dir / "locked.raw").c_str(), 0444);
  HostDisk disk(host::DriveMap{dir.path(), {}});
  EXPECT_EQ(disk.create("locked.raw").error, DosError::access_denied);
  EXPECT_EQ(dir.read("locked.raw"), "keep");
}

TEST(GuardedFiles, TheProgramsOwnFilesAreNeitherReplacedNorDeleted) {
  ScratchFolder dir;
  dir.write("o.wav", "RIFF");
  dir.write("in.wav", "input");
  HostDisk disk(host::DriveMap{dir.path(), {}}, {.own_files = {dir / "o.wav", dir / "in.wav"}});
  for (const char* name : {"o.wav", "O.WAV", "in.wav"})
    EXPECT_EQ(disk.create(name).error, DosError::access_denied) << name;
  pc::FoundFile found;
  ASSERT_EQ(disk.find_first("O.WAV", found), DosError::none);
  EXPECT_EQ(disk.remove_found(), DosError::access_denied);
  EXPECT_EQ(dir.read("o.wav"), "RIFF");
  EXPECT_EQ(dir.read("in.wav"), "input");
  EXPECT_EQ(tree(dir.path()).size(), 2u);
}

// Two programs recording to one name: the second is refused while the
// first holds its stream.
TEST(GuardedFiles, AStreamBeingWrittenIsNotReplacedOrDeletedByAnother) {
  ScratchFolder dir;
  HostDisk first(host::DriveMap{dir.path(), {}}), second(host::DriveMap{dir.path(), {}});
  pc::DosResult recording = first.create("rec.raw");
  ASSERT_EQ(first.commit(recording.value), DosError::none);
  ASSERT_EQ(first.write(recording.value, bytes_of("block")).value, 5);
  EXPECT_EQ(second.create("rec.raw").error, DosError::access_denied);
  pc::FoundFile found;
  ASSERT_EQ(second.find_first("REC.RAW", found), DosError::none);
  EXPECT_EQ(second.remove_found(), DosError::access_denied);
  ASSERT_EQ(first.close(recording.value), DosError::none);
  EXPECT_EQ(dir.read("rec.raw"), "block");
  EXPECT_EQ(save(second, "rec.raw", "after"), DosError::none);
}

// A save that is killed or never closed leaves no file but the earlier one.
TEST(ReplacingFiles, NothingIsLeftBehind) {
  ScratchFolder dir;
  dir.write("take.raw", "earlier");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HostDisk disk(host::DriveMap{dir.path(), {}});
    pc::DosResult created = disk.create("take.raw");
    disk.write(created.value, bytes_of("half a save"));
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(tree(dir.path()), (std::map<std::string, std::string>{{"take.raw", "earlier"}}));
}

// Runs `body` as nobody when this is root, as root passes every permission.
bool as_unprivileged(const fs::path& folder, const std::function<bool()>& body) {
  if (geteuid() != 0) return body();
  constexpr uid_t nobody = 65534;
  pid_t child = fork();
  if (child == 0) {
    if (lchown(folder.c_str(), nobody, nobody) != 0) _exit(2);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (lchown(entry.path().c_str(), nobody, nobody) != 0) _exit(2);
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ReplacingFiles, AFolderThatOnlyLetsTheFileBeWrittenIsWrittenInPlace) {
  ScratchFolder dir;
  fs::create_directory(dir / "shut");
  dir.write("shut/take.raw", "earlier");
  chmod(dir.path().c_str(), 0755);  // for nobody to reach
  EXPECT_TRUE(as_unprivileged(dir / "shut", [&] {
    chmod((dir / "shut").c_str(), 0555);
    HostDisk disk(host::DriveMap{dir / "shut", {}});
    return save(disk, "take.raw", "in place") == DosError::none &&
           save(disk, "new.raw", "x") == DosError::access_denied;
  }));
  chmod((dir / "shut").c_str(), 0755);
  EXPECT_EQ(tree(dir / "shut"), (std::map<std::string, std::string>{{"take.raw", "in place"}}));
}

}  // namespace
