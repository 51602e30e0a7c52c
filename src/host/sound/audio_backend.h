#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace host {

enum class SampleType { u8, s16 };
enum class AudioDirection { playback, capture };

// A stream's format: interleaved frames of `channels` samples, taken or
// delivered `period_frames` at a time.
struct AudioFormat {
  int rate_hz = 48000;
  int channels = 1;
  int period_frames = 480;
  SampleType sample = SampleType::s16;
  bool operator==(const AudioFormat&) const = default;

  std::size_t frame_bytes() const {
    return static_cast<std::size_t>(channels) * (sample == SampleType::s16 ? 2 : 1);
  }
  std::chrono::nanoseconds period() const {
    return std::chrono::nanoseconds(std::chrono::seconds(period_frames)) / rate_hz;
  }
};

// What a back end may grant differently from the format wanted.
struct AudioFreedom {
  bool rate = false, channels = false, period = false;
};

// Fills (playback) or takes (capture) `bytes` bytes of whole frames. Called
// on the device's audio thread only: must not block, allocate or log.
using AudioCallback = void (*)(void* client, std::uint8_t* data, std::size_t bytes);

// One open device, paused until start(). Its back end calls the callback
// from start() until close().
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const AudioFormat& granted() const = 0;
  virtual void start() = 0;
  // Waits for a callback under way; none comes after it.
  virtual void close() = 0;
  // True once the device has gone away (its sound server ended): nothing
  // it takes is heard, though the back end may go on calling back.
  virtual bool lost() const = 0;
  // Drops what the device holds and has yet to play, for a stop.
  virtual void flush() {}
  // Whether set_period can work on this device at all.
  virtual bool period_changes() const { return false; }
  // Takes `frames` at a time from now on, what it holds already played
  // out; false when the back end cannot change it on an open device.
  virtual bool set_period(int frames) {
    (void)frames;
    return false;
  }
};

// Where sound devices come from: the computer's sound system, or a test.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // What open() would grant, found without opening a stream; throws
  // std::runtime_error with the reason when there is no such device.
  virtual AudioFormat probe(AudioDirection direction, const AudioFormat& wanted,
                            AudioFreedom freedom) = 0;
  // Throws std::runtime_error with the reason when no device opens.
  virtual std::unique_ptr<AudioDevice> open(AudioDirection direction, const AudioFormat& wanted,
                                            AudioFreedom freedom, AudioCallback callback,
                                            void* client) = 0;
};

}  // namespace host
