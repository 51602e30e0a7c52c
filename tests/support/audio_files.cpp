/*
 * Builds audio files through libsndfile and moves whole files between disk and byte vectors. Each
 * libsndfile writer opens the file, writes everything in one call and closes it, reporting trouble
 * through gtest. A failed open ends only that helper, and the calling test goes on. The sparse
 * writer starts from a small real WAV, then patches its sizes and stretches it.
 */
#include "support/audio_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <type_traits>

namespace testing_support {

void write_u8_wav(const std::string& path, const std::vector<std::uint8_t>& interleaved,
                  int channels, int rate_hz) {
  SF_INFO info{};
  info.samplerate = rate_hz;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  auto bytes = static_cast<sf_count_t>(interleaved.size());
  // A raw write does no conversion and counts bytes, so the vector must hold a whole number of
  // frames.
  EXPECT_EQ(sf_write_raw(file, interleaved.data(), bytes), bytes);
  sf_close(file);
}

namespace {
template <typename Sample>
void write_frames(const std::string& path, int format, int channels, int rate_hz,
                  const std::vector<Sample>& interleaved) {
  SF_INFO info{};
  info.samplerate = rate_hz;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // Only whole frames are written: 7 samples in 2 channels give 3 frames, and the last sample is
  // left out.
  auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
  if constexpr (std::is_same_v<Sample, short>)
    EXPECT_EQ(sf_writef_short(file, interleaved.data(), frames), frames);
  else
    EXPECT_EQ(sf_writef_double(file, interleaved.data(), frames), frames);
  sf_close(file);
}
}  // namespace

void write_audio_file(const std::string& path, int format, int channels, int rate_hz,
                      const std::vector<short>& interleaved) {
  write_frames(path, format, channels, rate_hz, interleaved);
}

void write_audio_file(const std::string& path, int format, int channels, int rate_hz,
                      const std::vector<double>& interleaved) {
  write_frames(path, format, channels, rate_hz, interleaved);
}

void write_sparse_u8_wav(const std::string& path, const std::vector<std::uint8_t>& first,
                         std::uint64_t frames, int rate_hz) {
  write_u8_wav(path, first, 1, rate_hz);
  std::vector<std::uint8_t> bytes = read_bytes(path);
  // The offset of the first sample: 8 skips the chunk's name and its 32-bit size. With "data" at
  // 36, the samples start at 44 and the size sits at 40.
  const std::size_t header = std::string(bytes.begin(), bytes.end()).find("data") + 8;
  auto put_le32 = [&](std::size_t at, std::uint64_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  // With a 44-byte header and 5 frames this stores 42, for a file of 50 bytes.
  put_le32(4, header + frames + frames % 2 - 8);  // the RIFF size, with the data's pad byte
  put_le32(header - 4, frames);                   // the data size
  // Anything after the samples would otherwise end up inside the longer data.
  bytes.resize(header + first.size());
  write_bytes(path, bytes);
  // Growing the file this way leaves a hole that reads as zeros, which is the lowest level in
  // unsigned 8-bit sound, not silence.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(header + frames + frames % 2)), 0);
}

std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(generator());
  return bytes;
}

// A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
