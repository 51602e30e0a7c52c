#pragma once

#include <SDL.h>

#include <optional>

namespace host {

// What the program asks of a sound device: 48 kHz in 10 ms buffers, which
// SDL's disk driver paces exactly. A device may give another rate.
inline constexpr int asked_rate_hz = 48000;
SDL_AudioSpec format_asked_of_sdl(SDL_AudioFormat format, int channels, SDL_AudioCallback callback,
                                  void* userdata);

// SDL's audio, initialised for as long as this lives, so that a device
// closed and opened again meets the sound server already connected.
class SdlAudio {
 public:
  SdlAudio();  // throws std::runtime_error with SDL's reason
  ~SdlAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
};

class SdlAudioDevice;
// Opens `device` as asked and returns what it granted, with the asked
// callback, to ask for exactly that when opening it again.
SDL_AudioSpec open_device(std::optional<SdlAudioDevice>& device, bool capture,
                          const SDL_AudioSpec& asked, int allowed_changes);

// One SDL audio device, playback or capture, opened paused. SDL calls the
// callback it was asked for on its own audio thread from start() until destruction.
class SdlAudioDevice {
 public:
  // Throws std::runtime_error with SDL's reason when no device opens. What
  // the sound libraries print to stderr while trying is kept off the screen.
  SdlAudioDevice(bool capture, const SDL_AudioSpec& asked, int allowed_changes);
  ~SdlAudioDevice() { close(); }
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  const SDL_AudioSpec& obtained() const { return obtained_; }
  void start() { SDL_PauseAudioDevice(id_, 0); }
  // Closing waits for a callback under way; none runs after it.
  void close();

 private:
  SdlAudio audio_;
  SDL_AudioDeviceID id_ = 0;
  SDL_AudioSpec obtained_{};
};

}  // namespace host
