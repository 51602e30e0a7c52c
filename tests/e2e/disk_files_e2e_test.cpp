#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/audio_files.h"
#include "support/program_run.h"
#include "support/small_tmpfs.h"

namespace {

using testing_support::random_bytes;
using testing_support::read_bytes;
using testing_support::run_quillmere;
using testing_support::RunOptions;
using testing_support::ScratchFolder;

std::string dump_row(const std::string& dump, int row) {
  std::istringstream in(dump);
  std::string line;
  for (int r = 0; r <= row; ++r) std::getline(in, line);
  return line;
}

std::size_t da_writes(const std::string& log) {
  std::size_t lines = 0;
  for (char c : log) lines += c == '\n';
  return lines - 1;  // the clock line
}

std::size_t files_in(const std::filesystem::path& folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

// A run of the whole program with its keys and a drive A: in "a".
testing_support::ProgramResult run_keys(const ScratchFolder& dir, const std::string& keys,
                                        std::vector<std::string> more = {},
                                        const RunOptions& options = {}) {
  dir.write("keys.txt", keys);
  std::filesystem::create_directories(dir / "a");
  std::vector<std::string> arguments = {"--keys=keys.txt", "--screen-dump=dump.txt", "--drive=A:a"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return run_quillmere(arguments, dir.path(), options);
}

TEST(DiskFilesRun, FilesGoRoundThroughLoadSaveStreamAndPlayback) {
  ScratchFolder dir;
  const std::vector<std::uint8_t> take = random_bytes(70000, 11);
  testing_support::write_bytes((dir / "take.raw").string(), take);
  testing_support::write_u8_wav((dir / "in.wav").string(), random_bytes(48000, 12), 1, 48000);
  // Load and play take.raw, save the window to A:, record a stream from the
  // input until a key, play the stream, leave.
  auto result = run_keys(dir,
                         "kTAKE.RAW<Enter>"
                         "ja:\\copy.raw<Enter>"
                         "lrec.raw<Enter><wait 100>"
                         "mREC.RAW<Enter>q",
                         {"--input=in.wav", "--da-log=da.log"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(read_bytes((dir / "a/copy.raw").string()),
            std::vector<std::uint8_t>(take.begin(), take.begin() + 65535));
  EXPECT_EQ(std::filesystem::file_size(dir / "rec.raw"), 65535u);
  EXPECT_EQ(da_writes(dir.read("da.log")), 2 * 65535u);  // k's playback, then m's
}

TEST(DiskFilesRun, AFullDiskShowsTheMessagesAndKeepsWhatWasSaved) {
  testing_support::SmallTmpfs tmpfs(64 * 1024);
  if (!tmpfs.why_not().empty()) GTEST_SKIP() << tmpfs.why_not();
  ScratchFolder dir;
  const std::vector<std::uint8_t> saved = random_bytes(30000, 13);
  testing_support::write_bytes((tmpfs.path() / "take.raw").string(), saved);
  // Saving the default window (64 KiB) does not fit beside the earlier
  // take; the window made 4 KiB long, the stream fills the disk.
  dir.write("keys.txt", "jB:take.raw<Enter>x" + std::string(240, '*') + "lB:rec.raw<Enter>");
  auto result = run_quillmere(
      {"--keys=keys.txt", "--screen-dump=dump.txt", "--drive=B:" + tmpfs.path().string()},
      dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::string dump = dir.read("dump.txt");
  EXPECT_EQ(dump_row(dump, 4).substr(0, 14), "Recording ....");
  EXPECT_EQ(dump_row(dump, 5).substr(0, 23), "Insufficient disk space");
  EXPECT_EQ(read_bytes((tmpfs.path() / "take.raw").string()), saved);
  std::uintmax_t recorded = std::filesystem::file_size(tmpfs.path() / "rec.raw");
  EXPECT_GT(recorded, 0u);
  EXPECT_EQ(recorded % 0x0FFF, 0u);
  EXPECT_EQ(files_in(tmpfs.path()), 2u);
}

TEST(DiskFilesRun, ABreakDuringAStreamRecordingKeepsEveryWholeBlock) {
  const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (auto [signal_number, status] : signals) {
    ScratchFolder dir;
    RunOptions options;
    options.signal_after = std::chrono::milliseconds(1000);
    options.signal_number = signal_number;
    // Blocks of 65,535 samples, 0.16 s each in real time on a fast PC; no
    // key ends the recording.
    auto result = run_keys(dir, "lrec.raw<Enter>", {"--speed=realtime", "--cpu-mhz=100"}, options);
    EXPECT_EQ(result.exit_status, status) << result.err;
    std::uintmax_t recorded = std::filesystem::file_size(dir / "rec.raw");
    EXPECT_GT(recorded, 0u) << signal_number;
    EXPECT_EQ(recorded % 0xFFFF, 0u) << signal_number;
    EXPECT_EQ(files_in(dir.path()), 5u) << signal_number;  // keys, a/, rec.raw, .stdout, .stderr
  }
}

}  // namespace
