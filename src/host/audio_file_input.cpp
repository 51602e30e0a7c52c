/*
 * Decodes a whole sound file through libsndfile into two 8-bit tracks held in memory. Frames
 * arrive as 16-bit samples in blocks, and each frame adds one sample to both tracks, so the two
 * have equal length and rate. Failures leave as exceptions, and the file handle closes itself on
 * that way out too.
 */
#include "host/audio_file_input.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>

namespace host {

namespace {
std::uint8_t to_unsigned_8(short s) {
  // The shift keeps the high byte, -128..127, and adding 128 moves it to 0..255: -32768 gives 0, 0
  // gives 128, 32767 gives 255.
  return static_cast<std::uint8_t>((s >> 8) + 128);
}
}  // namespace

AudioFile read_audio_file(const std::string& path) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info),
                                                   sf_close);
  // With no handle to ask, a null argument makes libsndfile give the reason of the failed open.
  if (!file)
    throw std::runtime_error("cannot read audio file " + path + ": " + sf_strerror(nullptr));
  if (info.channels < 1 || info.samplerate <= 0)
    throw std::runtime_error("audio file " + path + " has no channels or no sample rate");
  AudioFile audio;
  audio.first.rate_hz = audio.second.rate_hz = info.samplerate;
  const int channels = info.channels;
  std::vector<short> block(4096 * static_cast<std::size_t>(channels));
  for (;;) {
    sf_count_t frames = sf_readf_short(file.get(), block.data(), 4096);
    if (frames <= 0) break;
    for (sf_count_t f = 0; f < frames; ++f) {
      audio.first.samples.push_back(to_unsigned_8(block[f * channels]));
      audio.second.samples.push_back(to_unsigned_8(block[f * channels + (channels > 1 ? 1 : 0)]));
    }
  }
  // The loop ends alike at the end of the file and at a read error; only the error state tells
  // them apart.
  if (sf_error(file.get()) != SF_ERR_NO_ERROR)
    throw std::runtime_error("cannot read audio file " + path + ": " + sf_strerror(file.get()));
  return audio;
}

}  // namespace host
