/*
 * Decodes a WAV file through libsndfile into a flat run of unsigned bytes. open() sniffs the
 * header and hands a decoder to the object, whose destructor closes it. Successive read() calls
 * continue where the decoder stopped, and block_ and samples_ are scratch buffers reused between
 * them.
 */
#include "host/disk/wav_load.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/streams/unsigned_8.h"

namespace host {

namespace {
constexpr sf_count_t block_frames = 4096;

bool starts_as_wav(int fd) {
  // pread leaves the descriptor's offset alone, so a file that is not a WAV can still be read from
  // where it stood. Bytes 4 to 7, the RIFF size, are not checked.
  char start[12];
  if (::pread(fd, start, sizeof start, 0) != static_cast<ssize_t>(sizeof start)) return false;
  return (std::memcmp(start, "RIFF", 4) == 0 || std::memcmp(start, "RF64", 4) == 0) &&
         std::memcmp(start + 8, "WAVE", 4) == 0;
}
}  // namespace

std::unique_ptr<WavLoad> WavLoad::open(int fd, pc::DosError& refused) {
  refused = pc::DosError::none;
  if (!starts_as_wav(fd)) return nullptr;
  int own = ::dup(fd);
  SF_INFO info{};
  SNDFILE* file = own < 0 ? nullptr : sf_open_fd(own, SFM_READ, &info, SF_TRUE);
  if (file == nullptr && own >= 0) ::close(own);
  if (file != nullptr && info.channels < 1) {
    sf_close(file);
    file = nullptr;
  }
  if (file == nullptr) {
    refused = pc::DosError::access_denied;
    return nullptr;
  }
  return std::unique_ptr<WavLoad>(new WavLoad(file, info.channels));
}

WavLoad::~WavLoad() {
  sf_close(file_);
}

pc::DosResult WavLoad::read(std::span<std::uint8_t> into) {
  // Decoded aside first: a read that fails leaves the program's memory as it was.
  block_.resize(static_cast<std::size_t>(block_frames * channels_));
  samples_.clear();
  while (samples_.size() < into.size()) {
    // Capped at what is still missing, so samples_ never outgrows `into`: 10000 bytes take blocks
    // of 4096, 4096 and 1808 frames.
    sf_count_t wanted =
        std::min<sf_count_t>(block_frames, static_cast<sf_count_t>(into.size() - samples_.size()));
    sf_count_t frames = sf_readf_double(file_, block_.data(), wanted);
    // Frames are interleaved, so stepping by channels_ picks the first channel.
    for (sf_count_t f = 0; f < frames; ++f)
      samples_.push_back(to_unsigned_8(block_[f * channels_]));
    if (frames < wanted) break;
  }
  // A short block means either the end of the data or a failure; only sf_error tells them apart.
  if (sf_error(file_) != SF_ERR_NO_ERROR) return {0, pc::DosError::access_denied};
  std::copy(samples_.begin(), samples_.end(), into.begin());
  return {static_cast<std::uint16_t>(samples_.size()), pc::DosError::none};
}

}  // namespace host
