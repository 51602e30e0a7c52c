#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/card_signals.h"

namespace host {

// One channel of an audio file as 8-bit unsigned samples: an 8-bit file
// unchanged, other formats scaled to 0..255 around 128.
struct AudioTrack {
  std::vector<std::uint8_t> samples;
  double rate_hz = 0;

  // The sample at `seconds` from the start; silence (128) after the end.
  std::uint8_t at(double seconds) const {
    if (seconds < 0) return 128;
    auto index = static_cast<std::size_t>(seconds * rate_hz);
    return index < samples.size() ? samples[index] : 128;
  }
};

struct AudioFile {
  AudioTrack first;   // the first channel
  AudioTrack second;  // the second channel, or the first of a mono file
};

// Reads a whole audio file through libsndfile. Throws std::runtime_error
// naming the file and the cause.
AudioFile read_audio_file(const std::string& path);

// The card's analogue inputs played from audio files, from virtual time 0.
class AudioFileInput : public pc::AnalogInput {
 public:
  AudioFileInput(AudioTrack channel_one, AudioTrack channel_two, double clock_hz)
      : one_(std::move(channel_one)), two_(std::move(channel_two)), clock_hz_(clock_hz) {}

  std::uint8_t sample(pc::InputChannel channel, pc::Cycles at) override {
    double seconds = static_cast<double>(at) / clock_hz_;
    return channel == pc::InputChannel::one ? one_.at(seconds) : two_.at(seconds);
  }

 private:
  AudioTrack one_, two_;
  double clock_hz_;
};

}  // namespace host
