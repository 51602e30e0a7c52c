#pragma once

#include <SDL.h>

#include <string>

namespace host {

// What the program asks of a sound device: 48 kHz in 10 ms buffers, which
// SDL's disk driver paces exactly. A device may give another rate.
inline constexpr int asked_rate_hz = 48000;
SDL_AudioSpec format_asked_of_sdl(SDL_AudioFormat format, int channels, SDL_AudioCallback callback,
                                  void* userdata);

// One SDL audio device, playback or capture, opened paused. SDL calls the
// callback it was asked for on its own audio thread from start() until destruction.
class SdlAudioDevice {
 public:
  // Throws std::runtime_error with SDL's reason when no device opens. What
  // the sound libraries print to stderr while trying is kept off the screen.
  SdlAudioDevice(bool capture, const SDL_AudioSpec& asked, int allowed_changes);
  ~SdlAudioDevice();
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  const SDL_AudioSpec& obtained() const { return obtained_; }
  void start() { SDL_PauseAudioDevice(id_, 0); }
  // Closing waits for a callback under way; none runs after it.
  void close();
  std::string driver() const;

 private:
  SDL_AudioDeviceID id_ = 0;
  SDL_AudioSpec obtained_{};
};

}  // namespace host
