#include "host/streams/audio_file_input.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "host/paths/file_paths.h"
#include "host/streams/unsigned_8.h"

namespace host {

namespace {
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

AudioFile read_audio_file(const std::string& path) {
  require_readable_file(path, "audio file");
  SF_INFO info{};
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info),
                                                   sf_close);
  if (!file)
    throw std::runtime_error("cannot read audio file " + path + ": " +
                             open_failure(sf_error(nullptr)));
  if (info.channels < 1 || info.samplerate <= 0)
    throw std::runtime_error("cannot read audio file " + path +
                             ": it has no channels or no sample rate");
  AudioFile audio;
  audio.first.path = audio.second.path = path;
  audio.first.rate_hz = audio.second.rate_hz = info.samplerate;
  const int channels = info.channels;
  constexpr sf_count_t block_frames = 4096;
  std::vector<double> block(block_frames * static_cast<std::size_t>(channels));
  for (;;) {
    sf_count_t frames = sf_readf_double(file.get(), block.data(), block_frames);
    if (frames <= 0) break;
    for (sf_count_t f = 0; f < frames; ++f) {
      audio.first.samples.push_back(to_unsigned_8(block[f * channels]));
      audio.second.samples.push_back(to_unsigned_8(block[f * channels + (channels > 1 ? 1 : 0)]));
    }
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR)
    throw std::runtime_error("cannot read audio file " + path + ": " + sf_strerror(file.get()));
  return audio;
}

std::uint8_t AudioFileInput::sample(pc::InputChannel channel, pc::Cycles at) {
  if (!started_) {
    started_ = true;
    start_ = at;
  }
  double seconds = static_cast<double>(at - start_) / clock_hz_;
  return (channel == pc::InputChannel::one ? one_ : two_).at(seconds, loop_);
}

std::optional<std::uint8_t> AudioFileInput::held_from(pc::InputChannel channel,
                                                      pc::Cycles at) const {
  // A file not yet started (the first read of either channel starts both),
  // or one that loops, is still to come.
  if (loop_ || !started_) return std::nullopt;
  const AudioTrack& track = channel == pc::InputChannel::one ? one_ : two_;
  if (track.samples.empty()) return std::uint8_t{128};
  if (static_cast<double>(at - start_) / clock_hz_ >= track.seconds()) return std::uint8_t{128};
  return std::nullopt;
}

std::string AudioFileInput::track_position(const AudioTrack& track, double seconds,
                                           NameOf name_of) const {
  if (track.path.empty()) return "silence";
  std::string name = name_of(track.path);
  if (loop_ && track.seconds() > 0) seconds = std::fmod(seconds, track.seconds());
  if (!loop_ && seconds >= track.seconds()) return name + " ended";
  char position[32];
  std::snprintf(position, sizeof position, " %.1f s", seconds);
  return name + position;
}

std::string AudioFileInput::position_text(pc::Cycles now, NameOf name_of) const {
  double seconds = started_ && now > start_ ? static_cast<double>(now - start_) / clock_hz_ : 0;
  std::string text = track_position(one_, seconds, name_of);
  // One file gives both channels: it is named once.
  if (two_.path != one_.path) text += " + " + track_position(two_, seconds, name_of);
  return text;
}

}  // namespace host
