#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

// An audio file decoded through libsndfile a block at a time, as it is
// read, so that a file of any length takes the same memory. Its first two
// channels come as 8-bit unsigned samples: an 8-bit file unchanged, every
// other format scaled to 0..255 around 128 and clipped. The file ends
// where decoding from its start stops: its end, or a part that cannot be
// decoded, after which it is silent (128).
class AudioFileReader {
 public:
  static constexpr std::uint8_t silence = 128;

  // Throws std::runtime_error saying, in the user's words, what is wrong
  // with the file, also when its first block cannot be decoded.
  explicit AudioFileReader(const std::string& path);

  const std::string& path() const { return path_; }
  int rate_hz() const { return rate_hz_; }

  // Channel 0 or 1 at `frame` (a mono file gives its channel to both);
  // silence past the end.
  std::uint8_t sample(int channel, std::uint64_t frame) {
    // Most reads are of the block in hand.
    if (frame - block_start_ >= block_count_ && !load(frame)) return silence;
    return levels_[2 * (frame - block_start_) + (channel > 0 ? 1 : 0)];
  }
  // Whether the file has no frame `frame`, decoding on to it when its
  // length is not yet known.
  bool ends_by(std::uint64_t frame) {
    if (length_) return frame >= *length_;
    return frame >= frames_seen_ && !load(frame);
  }
  // The number of frames, decoding on to the end when it is not yet known.
  std::uint64_t length();
  // What stopped decoding before the file's end, or empty.
  const std::string& trouble() const { return trouble_; }

 private:
  using Handle = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;
  Handle open_handle(SF_INFO& info) const;
  std::optional<std::uint64_t> checked_length(const SF_INFO& info) const;
  bool load(std::uint64_t frame);
  bool move_to(std::uint64_t block_start);
  bool read_block();

  std::string path_;
  Handle file_;
  int channels_ = 1;
  int rate_hz_ = 0;
  std::uint64_t block_frames_;
  std::vector<double> decoded_;       // one block, interleaved as in the file
  std::vector<std::uint8_t> levels_;  // the block's first two channels, interleaved
  std::uint64_t block_start_ = 0;
  std::uint64_t block_count_ = 0;  // frames in the block
  std::uint64_t read_at_ = 0;      // the frame the next read of `file_` gives
  std::uint64_t frames_seen_ = 0;  // frames known to be there
  std::optional<std::uint64_t> length_;
  std::string trouble_;
};

}  // namespace host
