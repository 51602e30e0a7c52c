/*
 * Records to and plays from files with scripted keys and a simulated converter, then compares the
 * file, the samples and the buffer. INF_REC writes blocks of BUFSIZE samples and, once a key has
 * come, finishes the block it is in. INF_PLAY reads pieces of 65535 bytes and plays BUFSIZE
 * samples of each whole piece. Both leave the keys typed meanwhile for the menu.
 */
#include <gtest/gtest.h>

#include "disk_machine.h"
#include "files/streaming.h"
#include "support/audio_files.h"
#include "support/small_tmpfs.h"

namespace {

using testing_support::DiskMachine;

// Each A/D read answers with a value of its cycle, so blocks differ.
std::uint8_t signal(pc::InputChannel, pc::Cycles at) {
  // The value changes every 7 cycles and repeats after 1792, as the cast keeps the low 8 bits:
  // cycle 700 gives 100.
  return static_cast<std::uint8_t>(at / 7);
}

// What the recording read, in the order it read it.
std::vector<std::uint8_t> samples_read(const DiskMachine& d) {
  // The input log keeps the cycle of each read, and signal depends on nothing else, so the samples
  // can be worked out again afterwards. This holds only if the test set signal as the input before
  // recording.
  std::vector<std::uint8_t> samples;
  for (pc::Cycles at : d.m.input.reads) samples.push_back(signal(pc::InputChannel::one, at));
  return samples;
}

// The wait runs after the Enter that ends the name, and the count of blocks includes the one
// during which the key came.
struct RecordingCase {
  std::uint16_t bufsize;
  int key_after_ms;
  std::size_t blocks;
};

void PrintTo(const RecordingCase& c, std::ostream* os) {
  *os << std::hex << c.bufsize << std::dec << ", key after " << c.key_after_ms << " ms";
}

class StreamRecording : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(StreamRecording, EndsWithTheWholeBlockDuringWhichTheKeyCame) {
  const RecordingCase& c = GetParam();
  DiskMachine d("A:rec.raw<Enter><wait " + std::to_string(c.key_after_ms) + ">q");
  d.m.input.signal = signal;
  core::Program& p = *d.m.program;
  p.state.BUFSIZE = c.bufsize;
  // Starts in reverse so that the check after the call can show the recording setting it to
  // forward.
  p.state.direction = core::Direction::reverse;
  ASSERT_FALSE(d.m.call(files::INF_REC));
  EXPECT_EQ(d.row(4).substr(0, 15), "Recording .... ");
  std::vector<std::uint8_t> read = samples_read(d);
  // Counts what was sampled, not what was written. With BUFSIZE 0 a block is still sampled
  // although the file stays empty.
  ASSERT_EQ(read.size(), c.blocks * core::full_count(c.bufsize));
  if (c.bufsize == 0) read.clear();  // a write of count 0 writes nothing
  EXPECT_EQ(d.file("a/rec.raw"), read);
  EXPECT_EQ(p.state.direction, core::Direction::forward);
  EXPECT_EQ(p.state.BUFSIZE, c.bufsize);
  std::optional<pc::Key> left = d.m.pc->keyboard.peek();
  ASSERT_TRUE(left);  // for the menu to read
  EXPECT_EQ(left->ch, 'q');
}

// With 0x1000 samples to a block, a key at 100 ms falls in the first block and one at 500 ms in
// the third, so a block lasts roughly between 167 and 250 ms.
INSTANTIATE_TEST_SUITE_P(Blocks, StreamRecording,
                         ::testing::Values(RecordingCase{0x1000, 100, 1},
                                           RecordingCase{0x1000, 500, 3},
                                           RecordingCase{0x0000, 100, 1}));

TEST(StreamRecording, TheStoppingKeyIsTheMenusNextCommand) {
  // The l is the menu's key for this recording. BUFSIZE is still 0xFFFF, so the key during the
  // first block leaves a file of 65535 bytes, and q then ends the program.
  DiskMachine d("lrec.raw<Enter><wait 100>q");
  pc::MachineStop stop = d.m.run();
  EXPECT_EQ(stop.why, pc::StopReason::program_ended);
  EXPECT_EQ(d.file("rec.raw").size(), 0xFFFFu);
}

TEST(StreamRecording, OnAFullDiskEndsWithTheMessageAndWholeBlocks) {
  testing_support::SmallTmpfs tmpfs(64 * 1024);
  if (!tmpfs.why_not().empty()) GTEST_SKIP() << tmpfs.why_not();
  const std::vector<std::uint8_t> saved = testing_support::random_bytes(10000, 3);
  testing_support::write_bytes((tmpfs.path() / "saved.raw").string(), saved);
  // No key follows the name, so only the full disk can end this recording.
  DiskMachine d("rec.raw<Enter>", tmpfs.path());
  d.m.input.signal = signal;
  d.m.program->state.BUFSIZE = 0x0F00;
  auto stop = d.m.call(files::INF_REC);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->why, pc::StopReason::keys_exhausted);  // ERROR waits for a key
  EXPECT_EQ(d.row(5).substr(0, 24), "Insufficient disk space ");
  std::vector<std::uint8_t> recorded =
      testing_support::read_bytes((tmpfs.path() / "rec.raw").string());
  ASSERT_GT(recorded.size(), 0u);
  // A part of a block that still fitted on the disk must not stay in the file.
  EXPECT_EQ(recorded.size() % 0x0F00, 0u);
  std::vector<std::uint8_t> read = samples_read(d);
  // More may have been sampled than was kept, as the block that did not fit was recorded too, so
  // only the beginning of the samples is compared.
  EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), read.begin()));
  EXPECT_EQ(testing_support::read_bytes((tmpfs.path() / "saved.raw").string()), saved);
}

TEST(Streams, AFailedCreateOrOpenEndsBeforeAnySample) {
  // The folder nodir does not exist, so the create of one command and the open of the other fail
  // with the same message, and both converter logs have to stay empty.
  for (auto command : {files::INF_REC, files::INF_PLAY}) {
    DiskMachine d("nodir\\x.raw<Enter>");
    auto stop = d.m.call(command);
    ASSERT_TRUE(stop);
    EXPECT_EQ(d.row(5).substr(0, 15), "Path not found ");
    EXPECT_TRUE(d.m.input.reads.empty());
    EXPECT_TRUE(d.m.output.writes.empty());
  }
}

struct PlaybackCase {
  std::size_t file_bytes;
  std::uint16_t bufsize;
  core::Direction direction;
};

void PrintTo(const PlaybackCase& c, std::ostream* os) {
  *os << c.file_bytes << " bytes, BUFSIZE " << std::hex << c.bufsize;
}

class StreamPlayback : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(StreamPlayback, PlaysBufsizeSamplesOfEachWholePiece) {
  const PlaybackCase& c = GetParam();
  DiskMachine d("play.raw<Enter>");
  core::Program& p = *d.m.program;
  const std::vector<std::uint8_t> before = testing_support::random_bytes(65536, 5);
  const std::vector<std::uint8_t> file = testing_support::random_bytes(c.file_bytes, 6);
  // The buffer starts with other bytes than the file has, so what a piece overwrites can be told
  // from what it leaves.
  std::copy(before.begin(), before.end(), p.state.BUFFER.begin());
  testing_support::write_bytes((d.dir / "play.raw").string(), file);
  p.state.BUFSIZE = c.bufsize;
  p.state.direction = c.direction;
  ASSERT_FALSE(d.m.call(files::INF_PLAY));
  EXPECT_EQ(d.row(4).substr(0, 18), "Playing back .... ");

  // The buffer as each piece leaves it, and the walk over it.
  std::vector<std::uint8_t> buffer = before, expected;
  // A piece is 65535 bytes whatever BUFSIZE is, so address 65535 is never overwritten by one.
  const std::size_t piece = 0xFFFF;
  std::size_t at = 0;
  for (; at + piece <= file.size(); at += piece) {
    std::copy_n(file.begin() + at, piece, buffer.begin());
    std::uint16_t address = 0;
    for (std::uint32_t n = 0; n < core::full_count(c.bufsize); ++n) {
      expected.push_back(buffer[address]);
      // The address wraps at 16 bits both ways: a step of -1 from 0 gives 65535, where the byte
      // from before the call still lies.
      address = static_cast<std::uint16_t>(address + p.state.step());
    }
  }
  // The short piece is read into the buffer but adds nothing to the expected samples: of 65535 + 7
  // bytes, the last 7 end up at addresses 0 to 6 unplayed.
  std::copy(file.begin() + at, file.end(), buffer.begin());  // a short last piece
  std::vector<std::uint8_t> played;
  for (const auto& write : d.m.output.writes) played.push_back(write.value);
  EXPECT_EQ(played, expected);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), p.state.BUFFER.begin()));
  EXPECT_EQ(p.state.BUFSIZE, c.bufsize);
  // Playback keeps the direction it was given, while a recording sets it to forward.
  EXPECT_EQ(p.state.direction, c.direction);
}

constexpr auto forward = core::Direction::forward, reverse = core::Direction::reverse;

// These sizes lie around the edge of a piece: 65534 bytes play nothing, 65535 play once, and 2 *
// 65535 + 100 play twice with the last 100 only read.
INSTANTIATE_TEST_SUITE_P(
    Files, StreamPlayback,
    ::testing::Values(PlaybackCase{0, 0xFFFF, forward}, PlaybackCase{100, 0xFFFF, forward},
                      PlaybackCase{65534, 0xFFFF, forward}, PlaybackCase{65535, 0xFFFF, forward},
                      PlaybackCase{2 * 65535, 0xFFFF, forward},
                      PlaybackCase{2 * 65535 + 100, 0xFFFF, forward},
                      PlaybackCase{2 * 65535 + 5, 0x2FFF, forward}, PlaybackCase{65535, 3, reverse},
                      PlaybackCase{65535 + 7, 0, forward}));

TEST(StreamPlayback, KeysTypedMeanwhileAreTheMenusAfterwards) {
  // The m is the menu's key for playback. Unlike a recording, playback is not cut short by the q:
  // all 65535 samples come out before the menu takes it.
  DiskMachine d("mplay.raw<Enter>q");
  d.dir.write("play.raw", std::string(65535, 'p'));
  pc::MachineStop stop = d.m.run();
  EXPECT_EQ(stop.why, pc::StopReason::program_ended);
  EXPECT_EQ(d.m.output.writes.size(), 65535u);
}

}  // namespace

namespace {

// What a host watching the PC's activity hears while a stream runs.
class ActivityLog : public pc::ActivityWatcher {
 public:
  void progress(const pc::Activity& activity, pc::Cycles) override { seen.push_back(activity); }
  std::vector<pc::Activity> seen;
};

TEST(Streams, AreShownAsOneActivityCountingBlocks) {
  struct Case {
    void (*command)(core::Program&);
    const char* keys;
    std::uint64_t blocks;
  };
  // At BUFSIZE 0x1000 the key at 500 ms comes in the third block, as in the recording cases above;
  // the played file holds exactly two pieces.
  for (const Case& c : {Case{files::INF_REC, "rec.raw<Enter><wait 500>q", 3},
                        Case{files::INF_PLAY, "play.raw<Enter>", 2}}) {
    DiskMachine d(c.keys);
    d.dir.write("play.raw", std::string(2 * 65535, 'p'));
    d.m.program->state.BUFSIZE = 0x1000;
    ActivityLog log;
    d.m.pc->activity.set_watcher(&log);
    ASSERT_FALSE(d.m.call(c.command));
    ASSERT_FALSE(log.seen.empty());
    for (const pc::Activity& a : log.seen) {
      ASSERT_EQ(a, log.seen.front()) << "the blocks announce nothing of their own";
    }
    EXPECT_EQ(log.seen.front().kind, pc::Activity::Kind::streaming);
    EXPECT_EQ(log.seen.front().steps, 0u);
    // The count is worked out from the clock, so the activity announced at the start is enough to
    // give the blocks done at the end.
    EXPECT_EQ(log.seen.front().steps_done(d.m.pc->clock.now()), c.blocks);
    EXPECT_EQ(d.m.pc->activity.current().kind, pc::Activity::Kind::none);
  }
}

}  // namespace
