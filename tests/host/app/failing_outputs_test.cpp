// A headless run with a WAV output and a D/A log, once for every write and
// close of theirs failing in turn with each error a disk gives: the WAV's
// header counts what is there, the log ends with a whole line, both hold
// what the run played up to there, and the run says so and fails.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/app/app.h"
#include "host/app/command_line.h"
#include "support/failing_calls.h"
#include "support/program_run.h"

namespace {

using testing_support::FailingCalls;
using testing_support::FileFault;
using testing_support::ScratchFolder;

struct RunResult {
  int status = -1;
  std::string err, wav, log;
};

RunResult run_in(const ScratchFolder& dir) {
  std::filesystem::remove(dir / "o.wav");
  std::filesystem::remove(dir / "da.log");
  host::Options o = host::parse_command_line(
      {"--keys=" + (dir / "s.txt").string(), "--input=silence", "--output-rate=8000",
       "--output=" + (dir / "o.wav").string(), "--da-log=" + (dir / "da.log").string()});
  RunResult run;
  testing::internal::CaptureStderr();
  try {
    run.status = host::run_program(o);
  } catch (const std::exception& e) {  // as the program's main() takes it
    std::fprintf(stderr, "quillmere: %s\n", e.what());
    run.status = 2;
  }
  run.err = testing::internal::GetCapturedStderr();
  run.wav = dir.read("o.wav");
  run.log = dir.read("da.log");
  return run;
}

// The header's frame count, read as a player reads it, checked against the
// bytes after the header (and the pad byte after an odd count).
std::size_t frames_counted(const std::string& wav, const ScratchFolder& dir) {
  SF_INFO info{};
  SNDFILE* file = sf_open((dir / "o.wav").c_str(), SFM_READ, &info);
  if (file == nullptr) {
    ADD_FAILURE() << sf_strerror(nullptr);
    return 0;
  }
  sf_close(file);
  auto frames = static_cast<std::size_t>(info.frames);
  std::size_t data = wav.size() - 80;
  EXPECT_TRUE(data == frames || (frames % 2 == 1 && data == frames + 1))
      << frames << " frames counted, " << data << " bytes there";
  return frames;
}

std::string what_it_says(const FileFault& fault) {
  return fault.kind == FileFault::Kind::short_then_full ? std::strerror(ENOSPC)
                                                        : std::strerror(fault.error);
}

TEST(FailingOutputs, EveryFailedWriteOrCloseLeavesWholeOutputsAndFailsTheRun) {
  ScratchFolder dir;
  dir.write("s.txt", "pp");
  RunResult clean;
  std::size_t runs = 0;
  testing_support::at_every_fault([&](const FailingCalls& calls, std::optional<FileFault> fault) {
    SCOPED_TRACE(fault ? describe(*fault) : "no fault");
    RunResult run = run_in(dir);
    if (!fault) {
      clean = run;
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_GT(clean.log.size(), 64u * 1024) << "the log goes out in several pieces";
      EXPECT_GT(clean.wav.size(), 80u + 3 * 8192) << "the WAV goes out in several blocks";
      return;
    }
    ASSERT_TRUE(calls.struck());
    ++runs;
    EXPECT_NE(run.err.find("quillmere: cannot write " + dir.path().string()), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(what_it_says(*fault)), std::string::npos) << run.err;
    if (run.status == 2) {  // the WAV's first header failed: the run never began
      EXPECT_LE(run.wav.size(), 80u);
      EXPECT_FALSE(std::filesystem::exists(dir / "da.log"));
      return;
    }
    EXPECT_EQ(run.status, 1);
    std::size_t frames = frames_counted(run.wav, dir);
    EXPECT_TRUE(run.wav.substr(80, frames) == clean.wav.substr(80, frames));
    EXPECT_TRUE(run.log == clean.log.substr(0, run.log.size())) << run.log.size() << " bytes";
    EXPECT_TRUE(run.log.empty() || run.log.back() == '\n');
  });
  EXPECT_GE(runs, 3u * 4);
}

}  // namespace
