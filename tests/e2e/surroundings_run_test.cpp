// Whole-program runs in the surroundings a user's shell gives: a file-size
// limit, closed standard streams, a stderr that nobody reads, a screen
// dump that blocks when a break comes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/program_run.h"

namespace {

using testing_support::ScratchFolder;
namespace fs = std::filesystem;

// Runs a bash script in `dir`, with $Q the program; its status is what the
// script writes to the file "rc" (bash's 128 + N for a signal N).
int run_shell(const ScratchFolder& dir, const std::string& script) {
  dir.write("run.sh", "cd '" + dir.path().string() + "' || exit 1\nQ='" +
                          testing_support::quillmere_binary() + "'\n" + script + "\n");
  std::string command = "timeout 60 bash '" + (dir / "run.sh").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return -1;
  std::string rc = dir.read("rc");
  return rc.empty() ? -1 : std::stoi(rc);
}

// The frames a WAV file's header counts; fails unless they are exactly
// the bytes after the header, the pad byte after an odd count aside.
sf_count_t whole_wav_frames(const fs::path& wav) {
  SF_INFO info{};
  SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    ADD_FAILURE() << wav << ": " << sf_strerror(nullptr);
    return 0;
  }
  sf_close(file);
  auto data = static_cast<sf_count_t>(fs::file_size(wav)) - 80;
  EXPECT_EQ(data, info.frames + info.frames % 2) << wav;
  return info.frames;
}

// The screen a dump shows at row 5 (the file error row).
std::string dump_row(const ScratchFolder& dir, int row) {
  std::string dump = dir.read("d.txt");
  std::size_t at = 0;
  for (int r = 0; r < row && at != std::string::npos; ++r) at = dump.find('\n', at) + 1;
  return dump.substr(at, dump.find('\n', at) - at);
}

// Under `ulimit -f` a write past the limit fails as on a full disk: a
// save keeps the earlier file and leaves nothing beside it, a stream
// recording keeps its whole blocks, a WAV output stops with a message,
// and none of them is killed.
TEST(SurroundingsRun, AFileSizeLimitIsAFullDisk) {
  ScratchFolder dir;
  dir.write("take.raw", "the earlier take");
  dir.write("save.txt", "jtake.raw<Enter>");
  dir.write("rec.txt", "lrec.raw<Enter>");
  dir.write("play.txt", "pppp");
  // In bash's KiB: 50 hold less than a window of 65,535 bytes, 150 two
  // whole stream blocks of that length.
  const std::string options = " --input=silence --output=none --screen-dump=d.txt; echo $? > rc";

  EXPECT_EQ(run_shell(dir, "ulimit -f 50; \"$Q\" --keys=save.txt" + options), 0);
  EXPECT_EQ(dump_row(dir, 5).substr(0, 23), "Insufficient disk space");
  EXPECT_TRUE(dir.read("take.raw") == "the earlier take");

  EXPECT_EQ(run_shell(dir, "ulimit -f 150; \"$Q\" --keys=rec.txt" + options), 0);
  EXPECT_EQ(dump_row(dir, 5).substr(0, 23), "Insufficient disk space");
  EXPECT_EQ(fs::file_size(dir / "rec.raw"), 2u * 65535);
  std::size_t files = std::distance(fs::directory_iterator(dir.path()), {});

  EXPECT_EQ(run_shell(dir,
                      "ulimit -f 100; \"$Q\" --keys=play.txt --input=silence --output=o.wav "
                      "2>err.txt; echo $? > rc"),
            1);
  EXPECT_NE(dir.read("err.txt").find("quillmere: cannot write o.wav: File too large"),
            std::string::npos)
      << dir.read("err.txt");
  EXPECT_GT(whole_wav_frames(dir / "o.wav"), 90000);
  // No hidden file was left by any of them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), files + 2);  // o.wav, err.txt
}

// Started with standard streams closed, the program's own notices never
// land in a file it writes: the WAV stays whole and the run succeeds.
TEST(SurroundingsRun, ClosedStandardStreamsNeverReceiveAnOutput) {
  ScratchFolder dir;
  dir.write("s.txt", "pqxyz");  // the untyped keys make a notice at the end
  for (const char* closed : {"2>&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closed);
    EXPECT_EQ(run_shell(dir, std::string("\"$Q\" --keys=s.txt --input=silence --output=o.wav "
                                         "--da-log=da.log ") +
                                 closed + "; echo $? > rc"),
              0);
    EXPECT_EQ(dir.read("o.wav").substr(0, 4), "RIFF");
    EXPECT_GT(whole_wav_frames(dir / "o.wav"), 0);
    EXPECT_EQ(dir.read("da.log").substr(0, 8), "# clock ");
    EXPECT_EQ(dir.read("da.log").find("quillmere"), std::string::npos);
  }
}

// With stderr a pipe whose reader has gone, the notices fail quietly:
// every output is as in a run with a stderr, and the status is 0.
TEST(SurroundingsRun, ABrokenPipeOnStderrEndsNothingHalfDone) {
  ScratchFolder dir;
  dir.write("s.txt", "ppppqxyz");
  const std::string run = "\"$Q\" --keys=s.txt --input=silence --output=o.wav --da-log=da.log";
  ASSERT_EQ(run_shell(dir, run + " 2>err.txt; echo $? > rc"), 0);
  ASSERT_NE(dir.read("err.txt").find("keys untyped"), std::string::npos);
  const std::string wav = dir.read("o.wav"), log = dir.read("da.log");
  EXPECT_EQ(run_shell(dir, "(" + run + " 2>&1) | (exec 0<&-); echo ${PIPESTATUS[0]} > rc"), 0);
  EXPECT_TRUE(dir.read("o.wav") == wav);
  EXPECT_TRUE(dir.read("da.log") == log);
}

// A screen dump that blocks (a FIFO put in its place during the run, with
// a small pipe that nobody empties) is cut short by SIGTERM: the run ends
// with the break's status and its WAV finished.
TEST(SurroundingsRun, ABreakWhileTheScreenDumpBlocksEndsWithTheBreaksStatus) {
  ScratchFolder dir;
  dir.write("s.txt", "<wait 300>");
  int reader = -1;
  testing_support::RunOptions options;
  options.signal_number = SIGTERM;
  options.timeout = std::chrono::seconds(30);
  options.signal_when = [&] {
    if (reader < 0 && fs::exists(dir / "o.wav")) {  // the paths have been checked
      if (mkfifo((dir / "d.txt").c_str(), 0600) != 0) return false;
      reader = open((dir / "d.txt").c_str(), O_RDONLY | O_NONBLOCK);
      fcntl(reader, F_SETPIPE_SZ, 4096);
    }
    int waiting = 0;
    return reader >= 0 && ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= 4096;
  };
  auto result =
      testing_support::run_quillmere({"--keys=s.txt", "--speed=realtime", "--input=silence",
                                      "--output=o.wav", "--screen-dump=d.txt"},
                                     dir.path(), options);
  if (reader >= 0) close(reader);
  EXPECT_EQ(result.exit_status, 143) << result.err;
  EXPECT_GT(whole_wav_frames(dir / "o.wav"), 10000);  // the wait, at 48 kHz
}

}  // namespace
