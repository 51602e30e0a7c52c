#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/sound/audio_backend.h"
#include "host/sound/device_periods.h"
#include "host/sound/spsc_ring.h"
#include "pc/card_signals.h"
#include "pc/frame_clock.h"
#include "pc/machine_stop.h"
#include "pc/wall_clock.h"

namespace host {

// The two channels of one captured frame.
struct CapturedFrame {
  std::uint8_t one, two;
};

// Splits 8-bit unsigned interleaved frames: the first channel is channel 1,
// the second channel 2; a mono device gives both.
void split_channels(const std::uint8_t* interleaved, int channels, std::size_t frames,
                    CapturedFrame* out);

// The card's inputs from the sound device's capture. The audio callback
// queues numbered blocks of frames; an A/D read at a cycle takes the frame
// captured at that moment, waiting for it if it has not come yet. The
// moment of the first read (and of the first after a long pause) is tied
// to the newest frame; from then on reads follow the device frame by frame.
// Frames lost because the program fell behind by more than the queue holds
// are an overrun, counted; the reads then go on from the oldest frame left.
// While a take reads the device, its capture paces realtime: a device slow
// to deliver makes the take wait. Only one that delivers nothing for
// several seconds makes the take go on with silence, counted; the next
// read tries the device again. One that goes away (its sound server
// ended) makes it go on with silence at once; it is tried again, as one
// that would not open, at most once a second. The device opens with the first read, and
// one not read for a second is closed, so that an idle program costs
// nothing; the next read opens it again and waits for its first frames. The device comes from
// `backend`; waits for it are measured on `wall`, and a break asked for at `breaks` ends them.
class SoundInput : public pc::AnalogInput {
 public:
  // What the input asks of a device: both channels at 48 kHz, 8 bits.
  static constexpr AudioFormat wanted{48000, 2, 480, SampleType::u8};

  // Throws std::runtime_error when no capture device opens.
  SoundInput(double clock_hz, AudioBackend& backend, pc::WallClock& wall,
             const pc::BreakRequest* breaks = nullptr);
  ~SoundInput() override;

  std::uint8_t sample(pc::InputChannel channel, pc::Cycles at) override;
  void advance_to(pc::Cycles now) override;
  bool paces() const override { return reading_; }

  // The program's activity, which sets the device's period when it opens;
  // none (a short period) when null.
  void follow(const pc::ActivityRecord* activity) { activity_ = activity; }

  int rate_hz() const { return frames_.rate_hz(); }
  int device_channels() const { return format_.channels; }
  // Whether the device is open now: it is closed while nothing reads it.
  bool device_open() const { return device_ != nullptr; }
  // Any thread.
  std::uint64_t overruns() const { return overruns_.load(std::memory_order_relaxed); }
  // Emulated seconds of reads answered with silence for want of the device.
  double silent_seconds() const;
  std::string status_text() const;

 private:
  static constexpr std::size_t block_frames = 256;
  struct Block {
    std::uint64_t first = 0;  // the device's number of its first frame
    std::uint32_t count = 0;
    std::array<CapturedFrame, block_frames> frames{};
  };

  // Audio thread only: must not block, allocate or log.
  static void capture(void* self, std::uint8_t* stream, std::size_t bytes);
  void close_device();
  bool open_device();
  bool anchor(std::uint64_t frame);
  bool next_block(pc::WallClock::Duration limit);
  void note_delivery();
  void note_stall();
  std::uint8_t silence(pc::Cycles at);

  AudioBackend& backend_;
  pc::WallClock& wall_;
  const pc::BreakRequest* breaks_;
  std::unique_ptr<AudioDevice> device_;  // null while closed
  AudioFormat format_;  // what the device takes, found at start, asked for on opening
  pc::FrameClock frames_;
  const pc::ActivityRecord* activity_ = nullptr;
  SpscRing<Block> ring_;
  std::uint64_t captured_ = 0;     // the audio thread's count of frames delivered
  std::uint64_t unannounced_ = 0;  // ... of frames delivered since it last woke the reader
  int channels_ = 0;               // the audio thread's copy of format_.channels
  std::atomic<std::uint32_t> deliveries_{0};  // the callback's calls, for waiting on
  std::atomic<std::uint32_t> wake_every_{0};  // frames delivered between wakes of the reader
  std::atomic<std::uint64_t> overruns_{0};
  std::atomic<std::uint64_t> silent_cycles_{0};

  // The program's thread only.
  double clock_hz_;
  Block current_;
  bool anchored_ = false;
  bool stalled_ = false;  // the device delivered nothing within the limit
  std::uint64_t delivered_since_stall_ = 0;
  bool reading_ = false;     // a take reads the device now
  bool silent_ = false;      // the last read was answered with silence
  std::int64_t offset_ = 0;  // device frame number minus frame of the emulated time
  pc::Cycles last_read_at_ = 0;
  pc::Cycles pause_limit_;
  std::optional<pc::WallClock::Duration> failed_at_;  // when the device last would not open
};

}  // namespace host
