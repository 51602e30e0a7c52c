#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "host/dc_blocker.h"
#include "host/frame_clock.h"
#include "host/sdl_audio_device.h"
#include "host/spsc_ring.h"
#include "pc/card_signals.h"
#include "pc/speaker.h"

namespace host {

// The D/A converter and the speaker through the sound device's playback.
// The program's thread renders the converter's held value (plus the
// speaker's square wave) up to each moment it reaches into a ring; the
// audio callback plays from it through a DC blocker, so that a held value
// fades to silence. When the ring runs dry (the program waits for a key)
// the callback holds the last level, as the converter does; the frames
// rendered later for that time are dropped, so the stream keeps its place
// in time. A change of the output that comes for a moment the device has
// already played (the program fell behind while sounding) is sound lost:
// an underrun, counted once for each time the program falls behind.
class SoundOutput : public pc::AnalogOutput, public pc::SpeakerSink {
 public:
  // Throws std::runtime_error when no playback device opens.
  explicit SoundOutput(double clock_hz);
  ~SoundOutput() override;

  void write(std::uint8_t value, pc::Cycles at) override;
  void advance_to(pc::Cycles now) override;
  void finish(pc::Cycles at) override;
  void tone(double frequency_hz, pc::Cycles at) override;
  void silence(pc::Cycles at) override;

  int rate_hz() const { return frames_.rate_hz(); }
  // Any thread.
  std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  std::uint64_t overruns() const { return overruns_.load(std::memory_order_relaxed); }
  std::string status_text() const;

  // The stream's level for a converter value, before the DC blocker.
  static constexpr std::int16_t converter_level(std::uint8_t value) {
    return static_cast<std::int16_t>((value - 128) * 128);
  }
  // The speaker's square wave, in the same units.
  static constexpr int tone_level = 4000;

 private:
  // Audio thread only: must not block, allocate or log.
  static void SDLCALL play(void* self, Uint8* stream, int bytes);
  void render_until(pc::Cycles at);
  std::int16_t level();
  void push(const std::int16_t* frames, std::size_t count);
  void note_change_too_late();

  SdlAudioDevice device_;
  FrameClock frames_;
  SpscRing<std::int16_t> ring_;
  std::atomic<std::uint64_t> starved_frames_{0};  // played from an empty ring
  std::atomic<std::uint64_t> underruns_{0}, overruns_{0};
  std::atomic<std::int16_t> held_level_{0};  // the converter's, for a dry ring
  DcBlocker blocker_;                        // the audio thread's only

  // The program's thread only.
  bool started_ = false;
  bool device_stopped_ = false;
  bool behind_ = false;            // an underrun under way, counted
  std::uint64_t rendered_ = 0;     // frames rendered so far
  std::uint64_t owed_frames_ = 0;  // frames the device has played ahead of the rendering
  std::uint8_t held_ = 128;
  bool tone_on_ = false;
  double tone_phase_ = 0, tone_step_ = 0;
  std::vector<std::int16_t> scratch_;
};

}  // namespace host
