#pragma once

// Real audio files for tests.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Writes an 8-bit unsigned WAV file of interleaved frames.
void write_u8_wav(const std::string& path, const std::vector<std::uint8_t>& interleaved,
                  int channels, int rate_hz);

// Writes an audio file in libsndfile's `format` (SF_FORMAT_...) from
// interleaved samples: shorts exactly, doubles of full scale -1.0..1.0.
void write_audio_file(const std::string& path, int format, int channels, int rate_hz,
                      const std::vector<short>& interleaved);
void write_audio_file(const std::string& path, int format, int channels, int rate_hz,
                      const std::vector<double>& interleaved);

// Writes an 8-bit mono WAV file of `frames` frames that begins with
// `first` and is sparse after it (zero bytes, no disk taken), however long.
void write_sparse_u8_wav(const std::string& path, const std::vector<std::uint8_t>& first,
                         std::uint64_t frames, int rate_hz);

// `count` reproducible pseudo-random bytes.
std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed);

std::vector<std::uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
