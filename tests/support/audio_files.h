#pragma once

// Real audio files for tests.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Writes an 8-bit unsigned WAV file of interleaved frames.
void write_u8_wav(const std::string& path, const std::vector<std::uint8_t>& interleaved,
                  int channels, int rate_hz);

// `count` reproducible pseudo-random bytes.
std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed);

std::vector<std::uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
