#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/streams/audio_file_reader.h"
#include "host/streams/frame_cursor.h"
#include "pc/card_signals.h"

namespace host {

// One channel of an audio file; with no file, silence.
struct AudioTrack {
  std::shared_ptr<AudioFileReader> file;
  int channel = 0;  // 0 or 1; a mono file gives its channel to both
};

struct AudioFile {
  AudioTrack first;   // the first channel
  AudioTrack second;  // the second channel, or the first of a mono file
};

// Opens an audio file, both channels reading through one decoder. Throws
// std::runtime_error saying, in the user's words, what is wrong with it.
AudioFile open_audio_file(const std::string& path);

// The card's analogue inputs played from audio files. A file starts when
// the converter first reads it, so that a recording made after any pause
// begins with the file; the same reads give the same samples.
class AudioFileInput : public pc::AnalogInput {
 public:
  AudioFileInput(AudioTrack channel_one, AudioTrack channel_two, double clock_hz, bool loop);

  std::uint8_t sample(pc::InputChannel channel, pc::Cycles at) override;
  // A file that has ended and does not loop, an empty one and silence hold
  // 128 for good.
  std::optional<std::uint8_t> held_from(pc::InputChannel channel, pc::Cycles at) const override;

  // Where the input is at `now`, for the status line: "speech.wav 1.2 s",
  // "speech.wav ended"; two files joined by " + ". `name_of` gives the name
  // shown for a file's path.
  using NameOf = std::string (*)(const std::string& path);
  std::string position_text(pc::Cycles now, NameOf name_of) const;

  // What went wrong decoding a file during the run, or empty.
  std::string trouble() const;

 private:
  // A track, with the frames of its file's rate and, looping, the frame
  // at which the file last came round to its start.
  struct Playing {
    AudioTrack track;
    mutable std::optional<FrameCursor> frames;  // in place: it is read at every sample
    mutable std::uint64_t round_start = 0;
  };
  const Playing& playing(pc::InputChannel channel) const {
    return channel == pc::InputChannel::one ? one_ : two_;
  }
  // The file's frame at `at`: the frames since the first read, from the
  // start again each time round when looping.
  std::uint64_t frame_at(const Playing& p, pc::Cycles at) const {
    const std::uint64_t frame = p.frames->frame_at(at > start_ ? at - start_ : 0);
    return loop_ ? frame_in_round(p, frame) : frame;
  }
  std::uint64_t frame_in_round(const Playing& p, std::uint64_t frame) const;
  std::string track_position(const Playing& p, pc::Cycles now, NameOf name_of) const;

  Playing one_, two_;
  bool loop_;
  bool started_ = false;
  pc::Cycles start_ = 0;  // the converter's first read
};

}  // namespace host
