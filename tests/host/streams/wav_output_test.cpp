#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "host/streams/wav_output.h"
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
    out.finish(5000);
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.frames));
  sf_read_raw(f, bytes.data(), info.frames);
  sf_close(f);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{200, 200, 200, 60, 60}));
}

TEST(WavOutput, AFileThatCannotBeCreatedIsReported) {
  EXPECT_THROW(host::WavOutput("/nonexistent-dir/out.wav", 48000, 1e6), std::runtime_error);
}

struct ReadBack {
  int format = 0;
  sf_count_t frames = 0;
  std::vector<std::uint8_t> bytes;
};

ReadBack read_back(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) {
    ADD_FAILURE() << sf_strerror(nullptr);
    return {};
  }
  ReadBack r{info.format, info.frames, std::vector<std::uint8_t>(info.frames)};
  sf_read_raw(f, r.bytes.data(), info.frames);
  sf_close(f);
  return r;
}

// A frame samples the converter at its exact moment f / rate: a write at
// the very cycle a frame begins is in that frame, and the frame before
// still holds the old value. At 44.1 kHz on the default clock frame
// 44100 * k begins exactly at cycle 4,772,727 * k, k seconds in.
TEST(WavOutput, AWriteAtTheCycleAFrameBeginsIsInThatFrame) {
  ScratchFolder dir;
  std::string path = (dir / "out.wav").string();
  constexpr int rate = 44100;
  constexpr pc::Cycles second = 4'772'727;
  constexpr int seconds = 12;
  {
    host::WavOutput out(path, rate, 4'772'727.0);
    for (int k = 1; k <= seconds; ++k) out.write(static_cast<std::uint8_t>(100 + k), k * second);
    out.finish((seconds + 1) * second);
  }
  ReadBack r = read_back(path);
  ASSERT_EQ(r.frames, (seconds + 1) * rate);
  for (int k = 1; k <= seconds; ++k) {
    EXPECT_EQ(r.bytes[static_cast<std::size_t>(k * rate)], 100 + k) << k << " s";
    EXPECT_EQ(r.bytes[static_cast<std::size_t>(k * rate - 1)], k == 1 ? 128 : 99 + k) << k << " s";
  }
}

// While the file grows its header counts what is in it; past what a plain
// WAV header can count (here made small) it is RF64, with every frame
// there; a plain file stays plain WAV. An odd count is padded at the end.
TEST(WavOutput, TheHeaderMatchesTheDataAsTheFileGrowsAndPastTheWavLimit) {
  ScratchFolder dir;
  const struct {
    std::uint64_t riff_limit;
    int format;
  } cases[] = {
      {host::WavOutput::plain_wav_limit, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
      {100'000, SF_FORMAT_RF64 | SF_FORMAT_PCM_U8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.riff_limit);
    std::string path = (dir / "grow.wav").string();
    {
      host::WavOutput out(path, 1000, 1e6, c.riff_limit);  // 1,000 cycles a frame
      out.write(7, 0);
      out.advance_to(40'000'000);  // 40,000 frames: several blocks
      ReadBack growing = read_back(path);
      EXPECT_EQ(growing.frames % 8192, 0) << "whole blocks so far";
      EXPECT_EQ(static_cast<std::uintmax_t>(growing.frames) + 80, std::filesystem::file_size(path));
      out.write(9, 150'000'000);
      out.finish(150'000'001);  // 150,001 frames, odd
    }
    ReadBack done = read_back(path);
    EXPECT_EQ(done.format, c.format);
    ASSERT_EQ(done.frames, 150'001);
    EXPECT_EQ(done.bytes.front(), 7);
    EXPECT_EQ(done.bytes.back(), 9);
    EXPECT_EQ(std::filesystem::file_size(path), 80u + 150'002u);
  }
}

// A run that ends by a break never finishes its outputs; closing the file
// still pads an odd count, and the header counts the pad.
TEST(WavOutput, AFileClosedWithoutFinishingGetsItsPadByte) {
  ScratchFolder dir;
  std::string path = (dir / "broken.wav").string();
  {
    host::WavOutput out(path, 1000, 1e6);
    out.write(7, 0);
    out.advance_to(9'000'001);  // 9,001 frames, odd: the program stops here
  }
  EXPECT_EQ(std::filesystem::file_size(path), 80u + 9'002u);
  ReadBack done = read_back(path);
  EXPECT_EQ(done.frames, 9'001);
  std::ifstream file(path, std::ios::binary);
  std::uint8_t riff_size[8];
  file.read(reinterpret_cast<char*>(riff_size), 8);
  EXPECT_EQ(riff_size[4] | riff_size[5] << 8 | riff_size[6] << 16, 72 + 9'002);
}

}  // namespace
