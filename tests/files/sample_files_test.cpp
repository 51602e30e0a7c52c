/*
 * Saves the sample buffer to files and loads files into it on the host's disk, comparing bytes,
 * BUFSIZE and messages. A save writes the samples from START_ADDR up to but not including BUFSIZE,
 * wrapping at 16 bits; a load puts the file at address 0 and sets BUFSIZE to its length. The names
 * are typed by the scripted keys. The failure tests hold that an error or a break leaves an
 * earlier file whole, with nothing half-written beside it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "disk_machine.h"
#include "files/file_name_entry.h"
#include "files/sample_files.h"
#include "support/audio_files.h"
#include "support/small_tmpfs.h"

namespace {

using pc::DosError;
using testing_support::DiskMachine;

std::vector<std::uint8_t> pattern() {
  return testing_support::random_bytes(65536, 9);
}

void fill_buffer(core::Program& p, const std::vector<std::uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), p.state.BUFFER.begin());
}

// LOAD does not ask for a name, so F_FILE has to run first. SAVE asks for its own, which is why
// the tests call it directly.
void load(core::Program& p) {
  files::F_FILE(p);
  files::LOAD(p);
}

struct WindowCase {
  std::uint16_t start, bufsize;
  core::Direction direction;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << std::hex << c.start << ".." << c.bufsize;
}

class SavedWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SavedWindow, IsTheWalkOfPlaybackAndLoadsBackFromAddressZero) {
  const WindowCase& c = GetParam();
  // The first name is for the save and the second for the load. They differ in case yet have to
  // reach the same file, in the folder that stands for drive A.
  DiskMachine d("A:\\take.raw<Enter>A:TAKE.RAW<Enter>");
  core::Program& p = *d.m.program;
  const std::vector<std::uint8_t> before = pattern();
  fill_buffer(p, before);
  p.state.START_ADDR = c.start;
  p.state.BUFSIZE = c.bufsize;
  // The expected bytes below do not depend on the direction: a buffer set to reverse is still
  // saved by rising address.
  p.state.direction = c.direction;
  ASSERT_FALSE(d.m.call(files::SAVE));
  std::vector<std::uint8_t> expected;
  // The 16-bit address wraps by itself: from 0xFFF0 to 0x0010 it gives 32 samples, and from 0x0010
  // to 0x0008 it gives 0xFFF8. Equal ends give an empty file.
  for (std::uint16_t a = c.start; a != c.bufsize; ++a) expected.push_back(before[a]);
  ASSERT_EQ(d.file("a/take.raw"), expected);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), p.state.BUFFER.begin()));

  ASSERT_FALSE(d.m.call(load));
  EXPECT_EQ(p.state.BUFSIZE, expected.size());
  // The load leaves START_ADDR alone, even though the samples went in at address 0.
  EXPECT_EQ(p.state.START_ADDR, c.start);
  // Past the end of the loaded file the buffer must keep its old samples, so all 65536 addresses
  // are compared.
  for (std::size_t a = 0; a < 65536; ++a)
    ASSERT_EQ(p.state.BUFFER[a], a < expected.size() ? expected[a] : before[a]) << a;
}

constexpr auto forward = core::Direction::forward, reverse = core::Direction::reverse;

INSTANTIATE_TEST_SUITE_P(Windows, SavedWindow,
                         ::testing::Values(WindowCase{0, 0xFFFF, forward},         // the default
                                           WindowCase{0x1234, 0x1234, forward},    // empty
                                           WindowCase{0x0100, 0x0300, forward},    // above 0
                                           WindowCase{0x1000, 0x2000, reverse},    // direction
                                           WindowCase{0xFFF0, 0x0010, forward},    // wrapped
                                           WindowCase{0x0010, 0x0008, forward},    // 0xFFF8 long
                                           WindowCase{0xFFFF, 0x0000, forward}));  // the last

TEST(LoadedFile, GivesAtMost65535SamplesAndAnEmptyOneChangesOnlyBufsize) {
  DiskMachine d("long.raw<Enter>empty.raw<Enter>");
  core::Program& p = *d.m.program;
  const std::vector<std::uint8_t> before = pattern(),
                                  long_file = testing_support::random_bytes(70000, 4);
  fill_buffer(p, before);
  testing_support::write_bytes((d.dir / "long.raw").string(), long_file);
  d.dir.write("empty.raw", "");
  ASSERT_FALSE(d.m.call(load));
  // BUFSIZE has 16 bits and can count no more than 65535 samples, so the last 4465 bytes of the
  // file are left out and address 65535 keeps its old sample.
  EXPECT_EQ(p.state.BUFSIZE, 0xFFFF);
  EXPECT_TRUE(std::equal(long_file.begin(), long_file.begin() + 65535, p.state.BUFFER.begin()));
  EXPECT_EQ(p.state.BUFFER[65535], before[65535]);
  fill_buffer(p, before);
  ASSERT_FALSE(d.m.call(load));
  EXPECT_EQ(p.state.BUFSIZE, 0);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), p.state.BUFFER.begin()));
}

TEST(SavedFile, WritesOverAnEarlierOneWithoutAQuestion) {
  DiskMachine d("old.raw<Enter>");
  d.dir.write("old.raw", std::string(100000, 'o'));
  // The permissions are narrowed before the save and compared after it, so a save that puts a new
  // file in place of the old one has to carry them over.
  chmod((d.dir / "old.raw").c_str(), 0600);
  core::Program& p = *d.m.program;
  p.state.BUFSIZE = 3;
  ASSERT_FALSE(d.m.call(files::SAVE));  // no key beyond the name was wanted
  // Three samples of a buffer that was not filled here, with nothing left of the 100000 old bytes
  // behind them.
  EXPECT_EQ(d.file("old.raw"), std::vector<std::uint8_t>(3, 0));
  EXPECT_EQ(std::filesystem::status(d.dir / "old.raw").permissions(), std::filesystem::perms(0600));
}

struct FailureCase {
  const char* name;
  const char* message;
  bool saving;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << (c.saving ? "save " : "load ") << '"' << c.name << '"';
}

class FailedFileCall : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedFileCall, ShowsItsMessageAndWaitsWithNothingChanged) {
  const FailureCase& c = GetParam();
  DiskMachine d(std::string(c.name) + "<Enter>");
  std::filesystem::create_directory(d.dir / "folder");
  // Opening a fifo for reading normally waits until something opens it for writing, so a load that
  // simply opened it would hang here instead of failing.
  mkfifo((d.dir / "fifo").c_str(), 0600);
  core::Program& p = *d.m.program;
  const std::vector<std::uint8_t> before = pattern();
  fill_buffer(p, before);
  p.state.BUFSIZE = 0x1234;
  auto stop = d.m.call(c.saving ? files::SAVE : load);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->why, pc::StopReason::keys_exhausted);  // ERROR waits for its key
  std::string message = c.message;
  EXPECT_EQ(d.row(5).substr(0, message.size() + 1), message + " ");
  EXPECT_EQ(d.m.attribute(5, 0), 0x84);
  EXPECT_EQ(p.state.BUFSIZE, 0x1234);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), p.state.BUFFER.begin()));
  EXPECT_TRUE(std::filesystem::is_empty(d.dir / "folder"));
  EXPECT_TRUE(std::filesystem::is_fifo(d.dir / "fifo"));
}

// A name that does not exist is an error only for a load; a save fails when its folder or drive is
// missing. "Folder" and "FIFO" are spelled in another case than on the disk and must still meet
// the folder and the fifo.
INSTANTIATE_TEST_SUITE_P(
    Causes, FailedFileCall,
    ::testing::Values(
        FailureCase{"missing.raw", "File not found", false},
        FailureCase{"nodir\\x.raw", "Path not found", false},
        FailureCase{"Folder", "Access denied", false}, FailureCase{"fifo", "Access denied", false},
        FailureCase{"Q:x.raw", "Path not found", false}, FailureCase{"", "Path not found", false},
        FailureCase{"\\proc\\self\\mem", "Access denied", false},  // read fails
        FailureCase{"nodir\\x.raw", "Path not found", true},
        FailureCase{"folder", "Access denied", true}, FailureCase{"FIFO", "Access denied", true},
        FailureCase{"Q:x.raw", "Path not found", true}, FailureCase{"", "Path not found", true}));

TEST(SavedFile, OnAFullDiskIsReportedAndTheEarlierFileStaysWhole) {
  testing_support::SmallTmpfs tmpfs(128 * 1024);
  if (!tmpfs.why_not().empty()) GTEST_SKIP() << tmpfs.why_not();
  const std::vector<std::uint8_t> earlier = testing_support::random_bytes(20000, 2);
  testing_support::write_bytes((tmpfs.path() / "take.raw").string(), earlier);
  // The filler comes last, since the earlier file needs its room first. After it, the save has no
  // space for its 65535 bytes.
  testing_support::fill_up(tmpfs.path() / "filler");
  DiskMachine d("TAKE.RAW<Enter>", tmpfs.path());
  d.m.program->state.BUFSIZE = 0xFFFF;
  auto stop = d.m.call(files::SAVE);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->why, pc::StopReason::keys_exhausted);
  EXPECT_EQ(d.row(5).substr(0, 24), "Insufficient disk space ");
  EXPECT_EQ(testing_support::read_bytes((tmpfs.path() / "take.raw").string()), earlier);
  // The two entries are take.raw and the filler, so the failed save left no file of its own. The
  // folder "a" is made in the machine's scratch folder, not here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmpfs.path()), {}), 2);
}

// The real disk, with the program stopped by a break just after one of
// its calls, as at the clock's next look at the break.
class BreakAfter : public pc::DiskFiles {
 public:
  // Keeps a reference to the disk and a view of the call's name, so both have to outlive this
  // object.
  BreakAfter(pc::DiskFiles& disk, std::string_view call) : disk_(disk), call_(call) {}
  pc::DosResult create(std::string_view n) override { return after("create", disk_.create(n)); }
  pc::DosResult open_read(std::string_view n) override { return disk_.open_read(n); }
  pc::DosResult read(std::uint16_t h, std::span<std::uint8_t> i) override {
    return disk_.read(h, i);
  }
  pc::DosResult write(std::uint16_t h, std::span<const std::uint8_t> f) override {
    return after("write", disk_.write(h, f));
  }
  DosError commit(std::uint16_t h) override { return disk_.commit(h); }
  DosError close(std::uint16_t h) override { return disk_.close(h); }
  void abandon(std::uint16_t h) override { disk_.abandon(h); }
  DosError find_first(std::string_view p, pc::FoundFile& f) override {
    return disk_.find_first(p, f);
  }
  DosError find_next(pc::FoundFile& f) override { return disk_.find_next(f); }
  DosError remove_found() override { return disk_.remove_found(); }

 private:
  // The result is an argument, so the real call is already done when this throws: the break finds
  // the file created or the bytes written, but the caller never receives the result.
  pc::DosResult after(std::string_view call, pc::DosResult result) {
    if (call == call_) throw pc::MachineStop{pc::StopReason::interrupted};
    return result;
  }
  pc::DiskFiles& disk_;
  std::string_view call_;
};

TEST(SavedFile, StoppedByABreakLeavesTheEarlierFileWhole) {
  for (const char* call : {"create", "write"}) {
    testing_support::ScratchFolder dir;
    dir.write("take.raw", "earlier");
    {
      // The inner block ends the machine and then the disk before the folder is looked at, so the
      // checks after it see what remains once both are gone.
      host::HostDisk disk(host::DriveMap{dir.path(), {}});
      BreakAfter breaking(disk, call);
      testing_support::MachineHosts real;
      real.files = &breaking;
      testing_support::TestMachine m("take.raw<Enter>", real);
      m.program->state.BUFSIZE = 0x100;
      auto stop = m.call(files::SAVE);
      ASSERT_TRUE(stop) << call;
      EXPECT_EQ(stop->why, pc::StopReason::interrupted) << call;
    }
    EXPECT_EQ(dir.read("take.raw"), "earlier") << call;
    // Only take.raw may be there. This test uses no DiskMachine, so there is no folder "a" to
    // count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << call;
  }
}

}  // namespace
