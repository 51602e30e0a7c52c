// Any bytes as an audio input file: read through libsndfile, they give a
// rate and frames up to an end that stays put, the same frames each time
// round, or a std::runtime_error; the input, played once or looped, then
// answers every read.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/streams/audio_file_input.h"

namespace {
const std::string& scratch_file() {
  static const std::string path = "/tmp/quillmere-fuzz-audio-" + std::to_string(getpid());
  return path;
}

// Enough frames to cross many blocks, few enough for a quick run.
constexpr std::uint64_t frames_checked = 100'000;

// Both channels of every frame from the start, up to where the file ends.
std::vector<std::uint8_t> pass_from_start(host::AudioFileReader& file) {
  std::vector<std::uint8_t> samples;
  for (std::uint64_t f = 0; f < frames_checked; ++f) {
    std::uint8_t one = file.sample(0, f), two = file.sample(1, f);
    if (file.ends_by(f)) break;
    samples.push_back(one);
    samples.push_back(two);
  }
  return samples;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(scratch_file().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  host::AudioFile audio;
  try {
    audio = host::open_audio_file(scratch_file());
  } catch (const std::runtime_error&) {
    return 0;
  }
  host::AudioFileReader& reader = *audio.first.file;
  if (!(reader.rate_hz() > 0)) __builtin_trap();
  const std::vector<std::uint8_t> first = pass_from_start(reader);
  const std::uint64_t frames = first.size() / 2;
  if (frames < frames_checked) {
    // The end is where reading stopped, and silence lies beyond it.
    if (reader.length() != frames || reader.sample(0, frames) != 128 ||
        reader.sample(1, frames + 12345) != 128)
      __builtin_trap();
  }
  // From the start again, as a looping input comes round: the same frames.
  if (pass_from_start(reader) != first) __builtin_trap();
  const double clock_hz = 4'772'727.0;
  for (bool loop : {false, true}) {
    host::AudioFileInput input(audio.first, audio.second, clock_hz, loop);
    // From the first read to a year on, and the status line's words for it.
    for (double seconds : {0.0, 1e-3, 0.5, 3.0, 3600.0, 3.2e7}) {
      auto at = static_cast<pc::Cycles>(seconds * clock_hz);
      input.sample(pc::InputChannel::one, at);
      input.sample(pc::InputChannel::two, at);
      input.held_from(pc::InputChannel::one, at);
      input.position_text(at, [](const std::string& path) { return path; });
    }
  }
  return 0;
}
