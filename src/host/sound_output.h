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
// speaker's square wave) up to each moment it reaches, through a DC
// blocker, into a ring that the audio callback plays from. Frames the
// device had to play as silence because the ring ran dry are dropped when
// they are rendered, so the stream keeps its place in time; if any of them
// was not silent, that is an underrun, counted.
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

  // The speaker's square wave, in the units of the rendered stream.
  static constexpr double tone_level = 6000;

 private:
  // Audio thread only: must not block, allocate or log.
  static void SDLCALL play(void* self, Uint8* stream, int bytes);
  void render_until(pc::Cycles at);
  double level();
  void push(const std::int16_t* frames, std::size_t count);

  SdlAudioDevice device_;
  FrameClock frames_;
  SpscRing<std::int16_t> ring_;
  std::atomic<std::uint64_t> starved_frames_{0};  // played as silence from an empty ring
  std::atomic<std::uint64_t> underruns_{0}, overruns_{0};

  // The program's thread only.
  bool started_ = false;
  bool device_stopped_ = false;
  std::uint64_t rendered_ = 0;      // frames rendered so far
  std::uint64_t owed_silence_ = 0;  // frames the device has played ahead of the rendering
  std::uint8_t held_ = 128;
  bool tone_on_ = false;
  double tone_phase_ = 0, tone_step_ = 0;
  DcBlocker blocker_;
  std::vector<std::int16_t> scratch_;
};

}  // namespace host
