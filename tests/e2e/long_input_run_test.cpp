#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/program_run.h"

namespace {

using testing_support::run_quillmere;
using testing_support::ScratchFolder;

// A recording from a 1 GiB input, played once or looped, under a 512 MiB
// address-space limit: the file is read as the converter comes to it, so
// the run neither fails for memory nor waits for the file; the recording
// begins with the file's first sample.
TEST(LongInputRun, AGigabyteInputRecordsUnderASmallMemoryLimit) {
#ifdef QUILLMERE_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space limit";
#else
  ScratchFolder dir;
  const std::vector<std::uint8_t> start = testing_support::random_bytes(48000, 3);
  testing_support::write_sparse_u8_wav((dir / "long.wav").string(), start, 1ull << 30, 48000);
  dir.write("keys.txt", "r jT.RAW<Enter>");
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    std::vector<std::string> arguments{"--keys=keys.txt", "--input=long.wav", "--output=none"};
    if (loop) arguments.push_back("--input-loop");
    testing_support::RunOptions options;
    options.address_space_bytes = 512ull << 20;
    options.timeout = std::chrono::seconds(20);
    auto result = run_quillmere(arguments, dir.path(), options);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::string recorded = dir.read("T.RAW");
    ASSERT_EQ(recorded.size(), 65535u);
    EXPECT_EQ(static_cast<std::uint8_t>(recorded[0]), start[0]);
  }
#endif
}

// A file that cannot be decoded to its end (cut short) plays up to where
// decoding stops, then is silent: a wait for a word there ends, and the
// run says how far the file played.
TEST(LongInputRun, AFileDamagedPastItsStartEndsThereAndSaysSo) {
  ScratchFolder dir;
  std::vector<double> hum;  // 10 s of quiet hum at 8 kHz, a few blocks
  for (int i = 0; i < 10 * 8000; ++i) hum.push_back(0.01 * std::sin(i * 0.3));
  const std::string path = (dir / "hum.flac").string();
  testing_support::write_audio_file(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, hum);
  std::vector<std::uint8_t> bytes = testing_support::read_bytes(path);
  bytes.resize(bytes.size() / 2);
  testing_support::write_bytes(path, bytes);
  dir.write("keys.txt", "t");
  auto result = run_quillmere({"--keys=keys.txt", "--input=hum.flac", "--output=none"}, dir.path());
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.err.find("the input has ended while the program waits for a word"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("quillmere: hum.flac cannot be decoded past "), std::string::npos)
      << result.err;
}

}  // namespace
