#include "host/streams/audio_file_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "host/paths/file_paths.h"
#include "host/streams/unsigned_8.h"

namespace host {

namespace {
// Samples decoded at a time, whatever the channel count: the memory a
// file takes.
constexpr std::uint64_t block_samples = 16384;

std::string open_failure(int error) {
  switch (error) {
    case SF_ERR_UNRECOGNISED_FORMAT:
      return "it is not in an audio format that can be read";
    case SF_ERR_UNSUPPORTED_ENCODING:
      return "its audio encoding cannot be read";
    default:
      return "its header is damaged or incomplete (no sample rate, channel count or format)";
  }
}
}  // namespace

AudioFileReader::AudioFileReader(const std::string& path) : path_(path), file_(nullptr, sf_close) {
  require_readable_file(path, "audio file");
  SF_INFO info{};
  file_ = open_handle(info);
  if (!file_)
    throw std::runtime_error("cannot read audio file " + path + ": " +
                             open_failure(sf_error(nullptr)));
  if (info.channels < 1 || info.samplerate <= 0)
    throw std::runtime_error("cannot read audio file " + path +
                             ": it has no channels or no sample rate");
  channels_ = info.channels;
  rate_hz_ = info.samplerate;
  block_frames_ = std::max<std::uint64_t>(1, block_samples / static_cast<std::uint64_t>(channels_));
  decoded_.resize(block_frames_ * static_cast<std::uint64_t>(channels_));
  levels_.resize(2 * block_frames_);
  // What cannot even begin to play is refused before the run starts.
  if (!read_block() && sf_error(file_.get()) != SF_ERR_NO_ERROR)
    throw std::runtime_error("cannot read audio file " + path + ": " + sf_strerror(file_.get()));
  if (!length_) length_ = checked_length(info);
}

AudioFileReader::Handle AudioFileReader::open_handle(SF_INFO& info) const {
  return Handle(sf_open(path_.c_str(), SFM_READ, &info), sf_close);
}

// The length the header gives, when the file's last frame is really there
// and nothing after it; a damaged file's, or one whose header does not say,
// is found by decoding on to its end. The check reads a handle of its own:
// a decoder that has failed to seek may not seek again.
std::optional<std::uint64_t> AudioFileReader::checked_length(const SF_INFO& info) const {
  if (info.frames <= 0 || info.frames == SF_COUNT_MAX) return std::nullopt;
  SF_INFO again{};
  Handle probe = open_handle(again);
  std::vector<double> frames(2 * static_cast<std::size_t>(channels_));
  const sf_count_t last = info.frames - 1;
  if (!probe || sf_seek(probe.get(), last, SEEK_SET) != last ||
      sf_readf_double(probe.get(), frames.data(), 2) != 1)
    return std::nullopt;
  return static_cast<std::uint64_t>(info.frames);
}

std::uint64_t AudioFileReader::length() {
  while (!length_ && read_block()) {
  }
  return *length_;
}

// Makes the block hold `frame`, false when the file has no such frame.
bool AudioFileReader::load(std::uint64_t frame) {
  if (frame - block_start_ < block_count_) return true;  // also false before the block
  if (length_ && frame >= *length_) return false;
  const std::uint64_t start = frame - frame % block_frames_;
  if (start != read_at_) {
    // A seek goes only where frames are known to be; past them, with the
    // end unknown, the blocks between are decoded.
    if (length_ || start < frames_seen_) {
      if (!move_to(start)) return false;
    } else {
      while (read_at_ < start)
        if (!read_block()) return false;
    }
  }
  read_block();
  return frame >= block_start_ && frame - block_start_ < block_count_;
}

bool AudioFileReader::move_to(std::uint64_t block_start) {
  if (sf_seek(file_.get(), static_cast<sf_count_t>(block_start), SEEK_SET) ==
      static_cast<sf_count_t>(block_start)) {
    read_at_ = block_start;
    return true;
  }
  // A decoder that cannot seek there starts again from the file's
  // beginning and decodes on to it.
  SF_INFO info{};
  Handle again = open_handle(info);
  if (!again) {
    length_ = std::min(length_.value_or(block_start), block_start);
    if (trouble_.empty()) trouble_ = path_ + " cannot be read again";
    return false;
  }
  file_ = std::move(again);
  read_at_ = 0;
  while (read_at_ < block_start)
    if (!read_block()) return false;
  return true;
}

// Decodes the next block; false when the file ends in it.
bool AudioFileReader::read_block() {
  const sf_count_t got =
      sf_readf_double(file_.get(), decoded_.data(), static_cast<sf_count_t>(block_frames_));
  block_start_ = read_at_;
  block_count_ = got > 0 ? static_cast<std::uint64_t>(got) : 0;
  read_at_ += block_count_;
  frames_seen_ = std::max(frames_seen_, read_at_);
  const std::size_t second = channels_ > 1 ? 1 : 0;  // a mono file's one channel is both
  for (std::size_t f = 0; f < block_count_; ++f) {
    const double* at = &decoded_[f * static_cast<std::size_t>(channels_)];
    levels_[2 * f] = to_unsigned_8(at[0]);
    levels_[2 * f + 1] = to_unsigned_8(at[second]);
  }
  if (block_count_ == block_frames_) return true;
  // The end, or a part that cannot be decoded: the file ends here.
  if (!length_ || read_at_ < *length_) length_ = read_at_;
  if (sf_error(file_.get()) != SF_ERR_NO_ERROR && trouble_.empty()) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", static_cast<double>(read_at_) / rate_hz_);
    trouble_ = path_ + " cannot be decoded past " + seconds + " (" + sf_strerror(file_.get()) +
               "); the input is silent from there";
  }
  return false;
}

}  // namespace host
