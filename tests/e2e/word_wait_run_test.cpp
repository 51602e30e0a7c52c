#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/program_run.h"

namespace {

using testing_support::run_quillmere;
using testing_support::ScratchFolder;

// A scripted run at max speed that waits for a word on an input that has
// ended ends there, with the prompt in its dump, instead of spinning.
TEST(WordWaitRun, AnEndedInputEndsAMaxSpeedRunWithTheScreenDumped) {
  ScratchFolder dir;
  dir.write("keys.txt", "t");
  // A tenth of a second of quiet hum, then the file ends.
  std::vector<std::uint8_t> hum(4800);
  for (std::size_t i = 0; i < hum.size(); ++i) hum[i] = static_cast<std::uint8_t>(120 + i % 7);
  testing_support::write_u8_wav((dir / "hum.wav").string(), hum, 1, 48000);
  for (const std::string input : {"silence", "hum.wav"}) {
    SCOPED_TRACE(input);
    testing_support::RunOptions options;
    options.timeout = std::chrono::seconds(20);
    auto result = run_quillmere({"--keys=keys.txt", "--input=" + input, "--screen-dump=out.txt"},
                                dir.path(), options);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.err.find("the input has ended while the program waits for a word"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(dir.read("out.txt").substr(0, 10), "Say a word");
  }
  // A file that loops never ends: the wait goes on to the time limit.
  auto looping = run_quillmere(
      {"--keys=keys.txt", "--input=hum.wav", "--input-loop", "--max-seconds=2"}, dir.path());
  EXPECT_EQ(looping.exit_status, 3) << looping.err;
}

// An input with nothing to come has ended, also when it loops: an empty
// file, and the silence of channel 1 when only --input2 names a file.
TEST(WordWaitRun, AnEmptyLoopingInputHasEnded) {
  ScratchFolder dir;
  dir.write("keys.txt", "t");
  testing_support::write_u8_wav((dir / "empty.wav").string(), {}, 1, 48000);
  testing_support::write_u8_wav((dir / "hum.wav").string(), {120, 121, 122}, 1, 48000);
  for (const std::string input : {"--input=empty.wav", "--input2=hum.wav"}) {
    SCOPED_TRACE(input);
    auto result = run_quillmere(
        {"--keys=keys.txt", input, "--input-loop", "--max-seconds=30", "--screen-dump=out.txt"},
        dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.err.find("the input has ended while the program waits for a word"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(dir.read("out.txt").substr(0, 10), "Say a word");
  }
}

}  // namespace
