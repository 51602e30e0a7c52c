#pragma once

#include <memory>

#include "host/sound/audio_backend.h"

namespace host {

class DeviceCloser;

// SDL2's audio, initialised for as long as this lives, so that a device
// closed and opened again meets the sound server already connected. What
// the sound libraries print to stderr while SDL starts or opens a device
// is kept off the screen. Closing a device waits for SDL's thread of it,
// which a sound server that stops answering can hold for good, so devices
// close on a thread of their own: close() returns at once, once the
// callback is done with.
class SdlAudioBackend : public AudioBackend {
 public:
  SdlAudioBackend();  // throws std::runtime_error with SDL's reason
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  AudioFormat probe(AudioDirection direction, const AudioFormat& wanted,
                    AudioFreedom freedom) override;
  std::unique_ptr<AudioDevice> open(AudioDirection direction, const AudioFormat& wanted,
                                    AudioFreedom freedom, AudioCallback callback,
                                    void* client) override;

 private:
  std::shared_ptr<DeviceCloser> closer_;
};

}  // namespace host
