#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pc/disk_files.h"

struct sf_private_tag;

namespace host {

// The samples of a WAV file as the program loads them: the first channel,
// 8-bit unsigned as the converter's file input takes it (8-bit files
// unchanged, every other encoding scaled around 128 and clipped), never
// the header.
class WavLoad {
 public:
  // For a file that begins as a WAV file does (RIFF or RF64, then WAVE):
  // its decoder, or nothing with `refused` set when libsndfile cannot read
  // it. Any other file gets nothing, and reads as it stands. The decoder
  // reads a duplicate of `fd`, which stays the caller's.
  static std::unique_ptr<WavLoad> open(int fd, pc::DosError& refused);
  ~WavLoad();
  WavLoad(const WavLoad&) = delete;
  WavLoad& operator=(const WavLoad&) = delete;

  // 3Fh on the samples: up to into.size() of them; a read that fails
  // leaves `into` as it was.
  pc::DosResult read(std::span<std::uint8_t> into);

 private:
  WavLoad(sf_private_tag* file, int channels) : file_(file), channels_(channels) {}

  sf_private_tag* file_;
  int channels_;
  std::vector<double> block_;
  std::vector<std::uint8_t> samples_;
};

}  // namespace host
