#pragma once

#include "host/sound/audio_backend.h"

namespace host {

// SDL2's audio, initialised for as long as this lives, so that a device
// closed and opened again meets the sound server already connected. What
// the sound libraries print to stderr while SDL starts or opens a device
// is kept off the screen.
class SdlAudioBackend : public AudioBackend {
 public:
  SdlAudioBackend();  // throws std::runtime_error with SDL's reason
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  std::unique_ptr<AudioDevice> open(AudioDirection direction, const AudioFormat& wanted,
                                    AudioFreedom freedom, AudioCallback callback,
                                    void* client) override;
};

}  // namespace host
