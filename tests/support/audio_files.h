#pragma once

// Real audio files for tests, in a fresh directory per test.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes an 8-bit unsigned WAV file of interleaved frames.
void write_u8_wav(const std::string& path, const std::vector<std::uint8_t>& interleaved,
                  int channels, int rate_hz);

// `count` reproducible pseudo-random bytes.
std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed);

std::vector<std::uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
