// SIGKILL, which nothing can catch, in the middle of writing a file: what
// is on disk is still a file a reader takes whole. The WAV output is killed
// at moments of a playback; SAVE and a stream recording at each of their
// system calls, by strace, as the program makes the call: a saved file is
// the earlier one or the new one, whole; a stream holds whole blocks (or is
// still the earlier file).

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/program_run.h"

namespace {

using namespace std::chrono_literals;
using testing_support::quillmere_binary;
using testing_support::run_quillmere;
using testing_support::RunOptions;
using testing_support::ScratchFolder;

// The WAV output writes blocks of this many frames, its header after each.
constexpr sf_count_t block_frames = 8192;

TEST(KilledMidWrite, WavOutputHoldsWholeBlocksItsHeaderCounts) {
  for (auto after : {250ms, 600ms, 1100ms}) {
    SCOPED_TRACE(testing::Message() << "killed after " << after.count() << " ms");
    ScratchFolder dir;
    // A playback of the whole buffer in real time: about 3.5 s of output.
    dir.write("keys.txt", "<wait 1>p");
    RunOptions kill_it;
    kill_it.signal_after = after;
    kill_it.signal_number = SIGKILL;
    auto result = run_quillmere({"--keys=keys.txt", "--speed=realtime", "--input=silence",
                                 "--output=out.wav", "--output-rate=48000"},
                                dir.path(), kill_it);
    ASSERT_EQ(result.exit_status, 128 + SIGKILL) << result.err;
    SF_INFO info{};
    SNDFILE* file = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    // The samples follow the data chunk's header; the header may lag a block.
    std::string wav = dir.read("out.wav");
    std::size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos);
    auto bytes = static_cast<sf_count_t>(wav.size() - data - 8);
    EXPECT_EQ(info.frames % block_frames, 0) << "whole blocks only";
    EXPECT_LE(info.frames, bytes);
    EXPECT_LE(bytes - info.frames, block_frames);
    EXPECT_GT(info.frames, 0) << "the output had begun";
  }
}

constexpr std::size_t block_bytes = 0xFFFF;  // BUFSIZE at start

// The exit status of the program run in `dir`, killed by strace on the
// `when`th call of `syscall` (0: not killed).
int run_killed_at(const ScratchFolder& dir, const std::string& keys, const std::string& syscall,
                  int when) {
  dir.write("keys.txt", keys);
  // LeakSanitizer cannot work under a tracer.
  std::string command = "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 ";
  if (when > 0)
    command += "strace -qq -f -o /dev/null -e trace=" + syscall + " -e inject=" + syscall +
               ":signal=KILL:when=" + std::to_string(when) + " ";
  command += quillmere_binary() +
             " --keys=keys.txt --input=silence --output=none --max-seconds=20 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// strace installed and allowed to trace here (a container may forbid it).
bool strace_traces() {
  return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

// The steps at which a kill is tried: each call of these, in turn, up to
// the first that the program no longer reaches.
constexpr const char* steps[] = {"write", "fsync", "fdatasync", "rename", "renameat2", "close"};

// Runs `keys` killed at each call of each step in turn, up to `calls` of a
// step or the first call the program no longer makes, `file` holding
// `earlier` before each run; `check` sees what the file holds after it and
// the exit status. Gives the number of runs killed.
int kill_at_each_step(const std::string& keys, const std::string& file, const std::string& earlier,
                      int calls, const std::function<void(const std::string&, int)>& check) {
  int kills = 0;
  for (const char* step : steps) {
    for (int when = 1; when <= calls; ++when) {
      SCOPED_TRACE(testing::Message() << "killed at " << step << " " << when);
      ScratchFolder dir;
      dir.write(file, earlier);
      int status = run_killed_at(dir, keys, step, when);
      check(dir.read(file), status);
      if (status != 128 + SIGKILL) break;
      ++kills;
    }
  }
  return kills;
}

TEST(KilledMidWrite, SaveLeavesTheEarlierFileWholeUntilTheNewOneIsInPlace) {
  if (!strace_traces()) GTEST_SKIP() << "strace is not installed or may not trace here";
  const std::string earlier(1000, 'U');
  const std::string saved(block_bytes, '\0');  // the window of a fresh buffer
  int kills = kill_at_each_step(
      "jOLD.DAT<Enter>", "OLD.DAT", earlier, 3, [&](const std::string& holds, int status) {
        if (status == 128 + SIGKILL) {
          EXPECT_TRUE(holds == earlier || holds == saved) << holds.size() << " bytes";
        } else {
          EXPECT_EQ(holds, saved) << "not killed: saved";
        }
      });
  EXPECT_GE(kills, 2) << "the kills reached the save";
}

TEST(KilledMidWrite, StreamRecordingHoldsTheWholeBlocksWrittenBeforeTheKill) {
  if (!strace_traces()) GTEST_SKIP() << "strace is not installed or may not trace here";
  // Silence is 0x80; the time limit ends a run that is not killed.
  int kills = kill_at_each_step("lSTREAM.DAT<Enter>", "STREAM.DAT", std::string(1000, 'U'), 4,
                                [](const std::string& holds, int status) {
                                  if (status != 128 + SIGKILL) {
                                    EXPECT_EQ(status, 3);
                                  }
                                  if (holds == std::string(1000, 'U')) return;
                                  EXPECT_EQ(holds.size() % block_bytes, 0u) << "whole blocks only";
                                  EXPECT_EQ(holds, std::string(holds.size(), '\x80'));
                                });
  EXPECT_GE(kills, 4) << "the kills reached the recording";
}

}  // namespace
