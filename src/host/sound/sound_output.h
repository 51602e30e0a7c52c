#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sound/audio_backend.h"
#include "host/sound/dc_blocker.h"
#include "host/sound/device_periods.h"
#include "host/sound/heard_position.h"
#include "host/sound/output_queue.h"
#include "host/sound/spsc_ring.h"
#include "pc/activity.h"
#include "pc/card_signals.h"
#include "pc/frame_clock.h"
#include "pc/machine_stop.h"
#include "pc/speaker.h"
#include "pc/wall_clock.h"

namespace host {

// The D/A converter and the speaker through the sound device's playback.
// The program's thread renders the converter's held value (plus the
// speaker's square wave) up to each moment it reaches into a ring; the
// audio callback plays from it through a DC blocker, so that a held value
// fades to silence.
//
// Frames are rendered into a batch (about a millisecond's worth), which
// is then queued: the bookkeeping below is done once a batch, not at
// every write of a sample loop. The ring is held to a small queue ahead
// of the device: while the device
// takes frames, the program waits for it (the device's clock is the
// master), so a change reaches the device within one period of the queue.
// When the ring runs dry (the program waits for a key) the callback holds
// the last level, as the converter does; the frames rendered later for
// that time are dropped, so the stream keeps its place in time. If the
// level was held all the while, the output is at rest: nothing is queued
// and the wall clock paces until the next change, which goes out at the
// device's next take, not behind the queue the sound before left. A change
// of the output that comes for a moment the device has already played
// (the program fell behind while sounding) is sound lost: an underrun,
// counted once for each time the program falls behind. A device that takes
// nothing for a while has stalled: the program goes on by the wall clock
// and what it renders meanwhile is dropped, so that when the device starts
// taking again no delay is left behind; a change dropped so is an overrun,
// and the sound dropped is told in seconds, with how long the device took
// nothing. Waits are long enough for a sound server slow to start, so that
// the device's pace holds the playback also at max speed. A device that
// goes away (its sound server ended) is lost: it is closed, the program
// goes on silently by the wall clock, and the device is tried again at
// most once a second until it opens. A break asked for at `breaks`, or a
// stop at `watch_stops`, ends any wait for the device at once (the emulated
// PC then stops for it; wake_waits() wakes a wait for it);
// what the ring and the device hold is dropped, not heard after a break
// or after a command stopped back to the menu. After a
// tenth of a second of rest (a held level, faded to silence) the device
// is closed, so that an idle program costs nothing; the next change opens
// it again, once its first period is rendered. The decisions are output_queue.h's; the device comes
// from `backend`, and waits for it are measured on `wall`.
class SoundOutput : public pc::AnalogOutput, public pc::SpeakerSink {
 public:
  // What the output asks of a device: 48 kHz in 10 ms periods, longer where
  // no key is read (device_periods.h).
  static constexpr AudioFormat wanted{48000, 1, 480, SampleType::s16};

  // Throws std::runtime_error when no playback device opens.
  SoundOutput(double clock_hz, AudioBackend& backend, pc::WallClock& wall,
              const pc::BreakRequest* breaks = nullptr);
  ~SoundOutput() override;

  void write(std::uint8_t value, pc::Cycles at) override;
  void advance_to(pc::Cycles now) override;
  void finish(pc::Cycles at) override;
  bool paces() const override { return host::paces(queue_) && !flushed_; }
  bool stalled() const override { return queue_.stalled; }
  void tone(double frequency_hz, pc::Cycles at) override;
  void silence(pc::Cycles at) override;

  // The program's activity, which sets the device's period; none (a short
  // period) when null.
  void follow(const pc::ActivityRecord* activity) {
    activity_ = activity;
    stops_seen_ = activity != nullptr ? activity->stops() : 0;
  }

  // Where a stop of the running command (Ctrl-C) is asked for: like a
  // break, it ends a wait for the device.
  void watch_stops(const pc::BreakRequest* stops) { stops_ = stops; }
  // Ends a wait for the device at once, for a break or a stop just asked
  // for. Any thread, and a signal handler.
  void wake_waits() {
    pulls_.fetch_add(1, std::memory_order_release);
    wall_.wake_one(pulls_);
  }

  int rate_hz() const { return frames_.rate_hz(); }
  // Frames the device takes at a time, as it granted them.
  int period_frames() const { return format_.period_frames; }
  // Whether the device is open now: it is closed while the output rests.
  bool device_open() const { return device_ != nullptr; }
  // Any thread.
  std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  std::uint64_t overruns() const { return overruns_.load(std::memory_order_relaxed); }
  // Times the device was lost, whether it is lost now, and for how long in all.
  std::uint64_t losses() const { return losses_.load(std::memory_order_relaxed); }
  bool device_lost() const { return lost_since_.load(std::memory_order_relaxed) != not_lost; }
  double device_lost_seconds() const;
  // Sound dropped in stalls, and the wall time the device took nothing then.
  double lost_seconds() const;
  double stalled_seconds() const;
  // Anything above to tell at the end.
  bool troubled() const;
  std::string status_text() const;
  // How far the program's time runs ahead of what is heard: what it has
  // rendered and the device has not played yet. Zero while the device is
  // closed. On the program's thread, or while it waits for a key.
  double unheard_seconds() const;
  // Called on the program's thread after each take the program waited
  // for: with a long period it may wait a second, and that is when what
  // is heard has moved on.
  void set_after_take(std::function<void()> after_take) { after_take_ = std::move(after_take); }

  // The stream's level for a converter value, before the DC blocker.
  static constexpr std::int16_t converter_level(std::uint8_t value) {
    return static_cast<std::int16_t>((value - 128) * 128);
  }
  // The speaker's square wave, in the same units.
  static constexpr int tone_level = 4000;

 private:
  // Audio thread only: must not block, allocate or log.
  static void play(void* self, std::uint8_t* stream, std::size_t bytes);
  // Takes the queue's step for `event` and does what it says but queue,
  // drop and wait, which it returns.
  QueueAction apply(QueueEvent event);
  void open_device();
  std::size_t queue_for(int period_frames) const;
  void set_period(int frames);
  void follow_activity();
  bool hand_over_ring();
  void flush_for_stop();
  // At `frame`: a tenth of a second with the level held, which the DC
  // blocker has faded.
  bool faded_at(std::uint64_t frame) const {
    return frame >= changed_at_ + static_cast<std::uint64_t>(rate_hz() / 10);
  }
  void close_if_faded();
  void render_until(pc::Cycles at);
  void settle();
  void look_at_device();
  void observe_takes();
  void note_change();
  std::int16_t level();
  std::size_t push(const std::int16_t* frames, std::size_t count);
  enum class Wait { took, timed_out, lost, broken };
  // For the device's next take, while it may hold a period `held` long.
  Wait wait_for_device(std::chrono::nanoseconds held);
  // The same, telling the queue how it ended: false on a stop, when what
  // is left is to be dropped.
  bool wait_for_take(std::chrono::nanoseconds held);
  void note_stall_time();

  static constexpr std::int64_t not_lost = INT64_MIN;
  // Frames rendered before they are queued, a millisecond or so: the
  // device is told of them a batch at a time, not at every write.
  static constexpr std::size_t batch_frames = 64;
  // Frames a write is stepped on by before the walk seeks.
  static constexpr int walk_steps = 8;

  AudioBackend& backend_;
  pc::WallClock& wall_;
  const pc::BreakRequest* breaks_;
  const pc::BreakRequest* stops_ = nullptr;
  std::unique_ptr<AudioDevice> device_;  // null while closed
  AudioFormat format_;  // what the device takes, found at start, asked for on opening
  pc::FrameClock frames_;
  int short_period_;
  const pc::ActivityRecord* activity_ = nullptr;
  std::uint32_t stops_seen_ = 0;  // the activity's stops, each flushed
  SpscRing<std::int16_t> ring_;
  std::size_t queue_target_;                // frames ahead of the device
  std::atomic<std::uint32_t> pulls_{0};     // the device's takes (and wake_waits), for waiting on
  std::atomic<bool> discard_{false};        // the ring is to be emptied, for a stop
  std::atomic<std::size_t> wake_below_{0};  // a take leaving the ring below this wakes the program
  std::atomic<std::uint64_t> starved_frames_{0};  // played from an empty ring
  // The audio thread's count of all the device took, and of where in that
  // its last frame from the ring was.
  std::atomic<std::uint64_t> taken_frames_{0}, ring_end_taken_{0};
  std::atomic<std::uint64_t> underruns_{0}, overruns_{0}, losses_{0}, lost_frames_{0};
  // Wall clock ticks: when the device was lost, the time it was lost
  // before, and the time it took nothing in stalls.
  std::atomic<std::int64_t> lost_since_{not_lost}, lost_for_{0}, stalled_for_{0};
  std::atomic<std::int16_t> held_level_{0};  // the converter's, for a dry ring
  DcBlocker blocker_;                        // the audio thread's only

  // The program's thread only.
  QueueState queue_;
  HeardPosition heard_;
  std::function<void()> after_take_;
  std::uint32_t pulls_at_stall_ = 0;
  std::uint32_t pulls_at_check_ = 0;  // the takes when the device was last looked at
  std::uint32_t pulls_at_open_ = 0;
  bool period_changes_ = true;  // the open device's back end can change its period
  bool flushed_ = false;        // for a stop, and no sound since: the device holds nothing to hear
  pc::WallClock::Duration last_try_{}, stall_from_{};
  std::int64_t stalled_before_ = 0;  // stalled_for_ before this stall
  // Frames are numbered by emulated time.
  std::uint64_t rendered_ = 0;       // the first frame of the batch
  std::size_t pending_ = 0;          // frames rendered into the batch (scratch_)
  pc::FrameClock::Walk next_frame_;  // the frame after the batch, where rendering is next due
  std::optional<std::uint64_t> batch_change_;  // the batch's first change of the output
  std::uint64_t queued_end_ = 0;               // the frame after the last one queued
  std::uint64_t device_at_ = 0;                // the frame a device played past from a dry ring
  std::uint64_t changed_at_ = 0;               // the frame of the last change of the output
  std::uint8_t held_ = 128;
  bool tone_on_ = false;
  double tone_phase_ = 0, tone_step_ = 0;
  std::vector<std::int16_t> scratch_;
};

// While it lives, a signal's break wakes a wait for the sound output, as
// the terminal's thread does when there is a terminal.
class SignalWakesOutput {
 public:
  SignalWakesOutput(pc::BreakRequest& breaks, SoundOutput& output) : breaks_(breaks) {
    breaks_.wake_through([](void* o) { static_cast<SoundOutput*>(o)->wake_waits(); }, &output);
  }
  ~SignalWakesOutput() { breaks_.wake_through(nullptr, nullptr); }
  SignalWakesOutput(const SignalWakesOutput&) = delete;
  SignalWakesOutput& operator=(const SignalWakesOutput&) = delete;

 private:
  pc::BreakRequest& breaks_;
};

}  // namespace host
