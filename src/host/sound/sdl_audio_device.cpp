/*
 * Opens SDL's default playback or capture device and hands back the format it was given.
 * Constructing a device first initialises SDL's audio through its SdlAudio member, then opens with
 * stderr silenced; either step failing throws. The spec open_device returns can be passed to a
 * later open.
 */
#include "host/sound/sdl_audio_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace host {

namespace {
// While alive, the process's stderr goes to /dev/null: ALSA and friends
// report every device they fail to find there.
class StderrSilenced {
 public:
  StderrSilenced() {
    // Text already buffered must reach the real stderr before the descriptor is switched.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  ~StderrSilenced() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  StderrSilenced(const StderrSilenced&) = delete;
  StderrSilenced& operator=(const StderrSilenced&) = delete;

 private:
  int saved_;
};
}  // namespace

SDL_AudioSpec format_asked_of_sdl(SDL_AudioFormat format, int channels, SDL_AudioCallback callback,
                                  void* userdata) {
  SDL_AudioSpec asked{};
  asked.freq = asked_rate_hz;
  asked.format = format;
  asked.channels = static_cast<Uint8>(channels);
  // 48000 / 100 = 480 frames a buffer, whatever the channel count.
  asked.samples = asked_rate_hz / 100;
  asked.callback = callback;
  asked.userdata = userdata;
  return asked;
}

SdlAudio::SdlAudio() {
  StderrSilenced quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    throw std::runtime_error(std::string("no sound: ") + SDL_GetError());
}

SdlAudioDevice::SdlAudioDevice(bool capture, const SDL_AudioSpec& asked, int allowed_changes) {
  StderrSilenced quiet;
  id_ = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &asked, &obtained_, allowed_changes);
  // On this throw ~SdlAudioDevice does not run, but audio_ is already built and is destroyed,
  // which balances its SDL_InitSubSystem.
  if (id_ == 0)
    throw std::runtime_error(std::string("no sound ") + (capture ? "input" : "output") + ": " +
                             SDL_GetError());
}

void SdlAudioDevice::close() {
  // Zero means closed, so the destructor may follow an explicit close().
  if (id_ == 0) return;
  SDL_CloseAudioDevice(id_);
  id_ = 0;
}

SDL_AudioSpec open_device(std::optional<SdlAudioDevice>& device, bool capture,
                          const SDL_AudioSpec& asked, int allowed_changes) {
  // A device already held is closed before the new one opens; if opening throws, the optional is
  // left empty.
  device.emplace(capture, asked, allowed_changes);
  SDL_AudioSpec granted = device->obtained();
  granted.callback = asked.callback;
  granted.userdata = asked.userdata;
  return granted;
}

}  // namespace host
