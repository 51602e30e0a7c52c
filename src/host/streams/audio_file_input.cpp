/*
 * Turns clock cycles into frames of one or two audio files and gives the samples found there. The
 * first sample() of either channel fixes start_, from which both channels count; frame_at does the
 * counting and, when looping, frame_in_round folds the result into the file's length. The const
 * position_text takes the same path, so it too may decode further and move round_start.
 */
#include "host/streams/audio_file_input.h"

#include <cstdio>

namespace host {

AudioFile open_audio_file(const std::string& path) {
  auto file = std::make_shared<AudioFileReader>(path);
  return AudioFile{{file, 0}, {file, 1}};
}

AudioFileInput::AudioFileInput(AudioTrack channel_one, AudioTrack channel_two, double clock_hz,
                               bool loop)
    : one_{std::move(channel_one), std::nullopt, 0},
      two_{std::move(channel_two), std::nullopt, 0},
      loop_(loop) {
  // A track without a file gets no cursor, and frame_at dereferences it unchecked, so callers test
  // track.file first.
  for (Playing* p : {&one_, &two_})
    if (p->track.file) p->frames.emplace(p->track.file->rate_hz(), clock_hz);
}

std::uint64_t AudioFileInput::frame_in_round(const Playing& p, std::uint64_t frame) const {
  if (frame < p.round_start) p.round_start = 0;  // an earlier moment: counted afresh
  // Only a frame past the current round's end moves round_start. With a length of 1000 and a round
  // from 0, frame 2500 sets it to 2500 - 500 = 2000 and returns 500; frames up to 2999 then skip
  // the division.
  if (p.track.file->ends_by(frame - p.round_start)) {
    const std::uint64_t length = p.track.file->length();
    if (length == 0) return frame;  // an empty file has no start to come round to
    p.round_start = frame - frame % length;
  }
  return frame - p.round_start;
}

std::uint8_t AudioFileInput::sample(pc::InputChannel channel, pc::Cycles at) {
  if (!started_) {
    started_ = true;
    start_ = at;
  }
  const Playing& p = playing(channel);
  if (!p.track.file) return AudioFileReader::silence;
  return p.track.file->sample(p.track.channel, frame_at(p, at));
}

std::optional<std::uint8_t> AudioFileInput::held_from(pc::InputChannel channel,
                                                      pc::Cycles at) const {
  // A file not yet started (the first read of either channel starts both)
  // is still to come; one that loops comes round again, unless it is empty.
  if (!started_) return std::nullopt;
  const Playing& p = playing(channel);
  // A looping file is asked about frame 0, which only an empty one lacks.
  if (p.track.file && !p.track.file->ends_by(loop_ ? 0 : frame_at(p, at))) return std::nullopt;
  return AudioFileReader::silence;
}

std::string AudioFileInput::track_position(const Playing& p, pc::Cycles now, NameOf name_of) const {
  if (!p.track.file) return "silence";
  std::string name = name_of(p.track.file->path());
  const std::uint64_t frame = started_ ? frame_at(p, now) : 0;
  if (p.track.file->ends_by(frame)) return name + " ended";
  char position[32];
  std::snprintf(position, sizeof position, " %.1f s",
                static_cast<double>(frame) / p.track.file->rate_hz());
  return name + position;
}

std::string AudioFileInput::position_text(pc::Cycles now, NameOf name_of) const {
  std::string text = track_position(one_, now, name_of);
  // One file gives both channels: it is named once.
  auto path_of = [](const Playing& p) { return p.track.file ? p.track.file->path() : ""; };
  if (path_of(two_) != path_of(one_)) text += " + " + track_position(two_, now, name_of);
  return text;
}

std::string AudioFileInput::trouble() const {
  std::string text;
  for (const Playing* p : {&one_, &two_}) {
    if (!p->track.file || p->track.file->trouble().empty()) continue;
    // Channels sharing one reader report its trouble once; separate readers each report, even for
    // the same path.
    if (p == &two_ && one_.track.file == two_.track.file) continue;
    text += (text.empty() ? "" : "; ") + p->track.file->trouble();
  }
  return text;
}

}  // namespace host
