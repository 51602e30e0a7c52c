// Any bytes as an audio input file: read through libsndfile, they give two
// channels of one length and a rate, or a std::runtime_error; the input,
// played once or looped, then answers every read.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "host/streams/audio_file_input.h"

namespace {
const std::string& scratch_file() {
  static const std::string path = "/tmp/quillmere-fuzz-audio-" + std::to_string(getpid());
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(scratch_file().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  host::AudioFile audio;
  try {
    audio = host::read_audio_file(scratch_file());
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (audio.first.samples.size() != audio.second.samples.size() || !(audio.first.rate_hz > 0))
    __builtin_trap();
  const double clock_hz = 4'772'727.0;
  for (bool loop : {false, true}) {
    host::AudioFileInput input(audio.first, audio.second, clock_hz, loop);
    // From the first read to a year on, and the status line's words for it.
    for (double seconds : {0.0, 1e-3, 0.5, 3.0, 3600.0, 3.2e7}) {
      auto at = static_cast<pc::Cycles>(seconds * clock_hz);
      input.sample(pc::InputChannel::one, at);
      input.sample(pc::InputChannel::two, at);
      input.position_text(at, [](const std::string& path) { return path; });
    }
  }
  return 0;
}
