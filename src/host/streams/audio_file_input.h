#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/card_signals.h"

namespace host {

// One channel of an audio file as 8-bit unsigned samples: an 8-bit file
// unchanged, every other format scaled to 0..255 around 128 and clipped.
struct AudioTrack {
  std::string path;  // the file it came from; empty for silence
  std::vector<std::uint8_t> samples;
  double rate_hz = 0;

  double seconds() const { return rate_hz > 0 ? static_cast<double>(samples.size()) / rate_hz : 0; }

  // The sample at `seconds` from the start; after the end silence (128),
  // or, looping, the file again from its start.
  std::uint8_t at(double seconds, bool loop) const {
    if (seconds < 0 || samples.empty()) return 128;
    auto index = static_cast<std::uint64_t>(seconds * rate_hz);
    if (loop) index %= samples.size();
    return index < samples.size() ? samples[index] : 128;
  }
};

struct AudioFile {
  AudioTrack first;   // the first channel
  AudioTrack second;  // the second channel, or the first of a mono file
};

// Reads a whole audio file through libsndfile. Throws std::runtime_error
// saying, in the user's words, what is wrong with the file.
AudioFile read_audio_file(const std::string& path);

// The card's analogue inputs played from audio files. A file starts when
// the converter first reads it, so that a recording made after any pause
// begins with the file; the same reads give the same samples.
class AudioFileInput : public pc::AnalogInput {
 public:
  AudioFileInput(AudioTrack channel_one, AudioTrack channel_two, double clock_hz, bool loop)
      : one_(std::move(channel_one)),
        two_(std::move(channel_two)),
        clock_hz_(clock_hz),
        loop_(loop) {}

  std::uint8_t sample(pc::InputChannel channel, pc::Cycles at) override;
  // A file that has ended, and does not loop, holds silence for good.
  std::optional<std::uint8_t> held_from(pc::InputChannel channel, pc::Cycles at) const override;

  // Where the input is at `now`, for the status line: "speech.wav 1.2 s",
  // "speech.wav ended"; two files joined by " + ". `name_of` gives the name
  // shown for a file's path.
  using NameOf = std::string (*)(const std::string& path);
  std::string position_text(pc::Cycles now, NameOf name_of) const;

 private:
  std::string track_position(const AudioTrack& track, double seconds, NameOf name_of) const;

  AudioTrack one_, two_;
  double clock_hz_;
  bool loop_;
  bool started_ = false;
  pc::Cycles start_ = 0;  // the converter's first read
};

}  // namespace host
