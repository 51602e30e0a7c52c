#include "host/sound/sdl_audio_backend.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace host {

namespace {
// While alive, the process's stderr goes to /dev/null: ALSA and friends
// report every device they fail to find there.
class StderrSilenced {
 public:
  StderrSilenced() {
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

SDL_AudioFormat sdl_sample(SampleType sample) {
  return sample == SampleType::s16 ? AUDIO_S16SYS : AUDIO_U8;
}

// One SDL audio device, opened paused.
class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice(AudioDirection direction, const AudioFormat& wanted, AudioFreedom freedom,
                 AudioCallback callback, void* client)
      : callback_(callback), client_(client) {
    SDL_AudioSpec asked{};
    asked.freq = wanted.rate_hz;
    asked.format = sdl_sample(wanted.sample);
    asked.channels = static_cast<Uint8>(wanted.channels);
    asked.samples = static_cast<Uint16>(wanted.period_frames);
    asked.callback = &SdlAudioDevice::run_callback;
    asked.userdata = this;
    const int changes = (freedom.rate ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0) |
                        (freedom.channels ? SDL_AUDIO_ALLOW_CHANNELS_CHANGE : 0) |
                        (freedom.period ? SDL_AUDIO_ALLOW_SAMPLES_CHANGE : 0);
    const bool capture = direction == AudioDirection::capture;
    SDL_AudioSpec obtained{};
    {
      StderrSilenced quiet;
      id_ = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &asked, &obtained, changes);
    }
    if (id_ == 0)
      throw std::runtime_error(std::string("no sound ") + (capture ? "input" : "output") + ": " +
                               SDL_GetError());
    granted_ = {obtained.freq, obtained.channels, obtained.samples, wanted.sample};
  }
  ~SdlAudioDevice() override { close(); }
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  const AudioFormat& granted() const override { return granted_; }
  void start() override { SDL_PauseAudioDevice(id_, 0); }
  void close() override {
    if (id_ == 0) return;
    SDL_CloseAudioDevice(id_);
    id_ = 0;
  }

 private:
  static void SDLCALL run_callback(void* self, Uint8* stream, int bytes) {
    auto& device = *static_cast<SdlAudioDevice*>(self);
    device.callback_(device.client_, stream, static_cast<std::size_t>(bytes));
  }

  AudioCallback callback_;
  void* client_;
  SDL_AudioDeviceID id_ = 0;
  AudioFormat granted_;
};
}  // namespace

SdlAudioBackend::SdlAudioBackend() {
  StderrSilenced quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    throw std::runtime_error(std::string("no sound: ") + SDL_GetError());
}

SdlAudioBackend::~SdlAudioBackend() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioDevice> SdlAudioBackend::open(AudioDirection direction,
                                                   const AudioFormat& wanted, AudioFreedom freedom,
                                                   AudioCallback callback, void* client) {
  return std::make_unique<SdlAudioDevice>(direction, wanted, freedom, callback, client);
}

}  // namespace host
