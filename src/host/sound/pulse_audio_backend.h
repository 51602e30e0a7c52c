#pragma once

#include <chrono>
#include <memory>

#include "host/sound/audio_backend.h"

namespace host {

struct PulseConnection;

// A PulseAudio server (or PipeWire's, which speaks its protocol) through
// libpulse's asynchronous API on a thread of its own. Nothing here waits
// for the server without bound: a stream opens, drains and closes on that
// thread while the program goes on, the server converts any format to its
// device's, and the buffer it keeps is set by the period asked, so that a
// short period is heard at once and a long one costs few wake-ups. A
// device that fails (the server ends) is lost; the next open connects
// again.
class PulseAudioBackend : public AudioBackend {
 public:
  // Throws std::runtime_error when no server answers within `limit`; the
  // server is never started for it.
  explicit PulseAudioBackend(std::chrono::milliseconds limit);
  ~PulseAudioBackend() override;
  PulseAudioBackend(const PulseAudioBackend&) = delete;
  PulseAudioBackend& operator=(const PulseAudioBackend&) = delete;

  AudioFormat probe(AudioDirection direction, const AudioFormat& wanted,
                    AudioFreedom freedom) override;
  std::unique_ptr<AudioDevice> open(AudioDirection direction, const AudioFormat& wanted,
                                    AudioFreedom freedom, AudioCallback callback,
                                    void* client) override;

 private:
  void connect();

  std::chrono::milliseconds limit_;
  std::shared_ptr<PulseConnection> connection_;
};

}  // namespace host
