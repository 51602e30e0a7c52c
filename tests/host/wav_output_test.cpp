/*
 * Writes a WAV file from values stamped with cycle counts and reads its frames back; a path that
 * cannot be created must throw.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <stdexcept>
#include <vector>

#include "host/wav_output.h"
#include "support/program_run.h"

namespace {

using testing_support::ScratchFolder;

TEST(WavOutput, HoldsEachValueUntilTheNextWrite) {
  ScratchFolder dir;
  std::string path = (dir / "out.wav").string();
  {
    host::WavOutput out(path, 1000, 1e6);  // 1,000 cycles per frame
    out.write(200, 0);
    out.write(50, 2500);
    out.write(60, 2600);  // frames sample at their start: 50 is never heard
    // Cycle 5000 gives five frames, starting at 0, 1000, 2000, 3000 and 4000; 3000 is the first to
    // find 60.
    out.finish(5000);
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.frames));
  // Reads the stored bytes unconverted, one to a frame.
  sf_read_raw(f, bytes.data(), info.frames);
  sf_close(f);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{200, 200, 200, 60, 60}));
}

TEST(WavOutput, AFileThatCannotBeCreatedIsReported) {
  EXPECT_THROW(host::WavOutput("/nonexistent-dir/out.wav", 48000, 1e6), std::runtime_error);
}

}  // namespace
