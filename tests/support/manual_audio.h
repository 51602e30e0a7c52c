#pragma once

// Real time and a sound device under a test's control, on the test's own
// thread: time passes only while the code under test sleeps or waits on
// the clock, and a started device takes (or delivers) one period whenever
// its time comes, calling the output's or input's callback right there.
// Runs are exact and take no real time.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "host/sound/audio_backend.h"
#include "pc/wall_clock.h"

namespace testing_support {

class ManualAudioDevice;

class ManualWallClock : public pc::WallClock {
 public:
  Duration now() const override { return now_; }
  void sleep_for(Duration length) override { run_until(now_ + length, nullptr, 0); }
  void wait_for_change(const std::atomic<std::uint32_t>& word, std::uint32_t seen,
                       Duration timeout) override {
    run_until(now_ + timeout, &word, seen);
  }
  void wake_one(const std::atomic<std::uint32_t>&) override {}
  // `event` runs once this clock reaches `t`, as another thread would act then.
  void at(Duration t, std::function<void()> event) { events_.push_back({t, std::move(event)}); }

  // Devices in being, oldest first; each attaches itself while it lives.
  const std::vector<ManualAudioDevice*>& devices() const { return devices_; }
  void attach(ManualAudioDevice& device) { devices_.push_back(&device); }
  void detach(ManualAudioDevice& device);

 private:
  // Runs the devices' takes due up to `end`, stopping early after one
  // that changes `word`.
  void run_until(Duration end, const std::atomic<std::uint32_t>* word, std::uint32_t seen);

  struct Event {
    Duration at;
    std::function<void()> run;
  };
  Duration now_{};
  std::vector<ManualAudioDevice*> devices_;
  std::vector<Event> events_;
};

// What a manual device has done: each take with its time.
struct Take {
  pc::WallClock::Duration at;
  std::uint64_t frames_before;  // the device's frames before this take
  std::size_t frames;           // taken in it
};

// A device's doings, kept by its back end after it has closed.
struct DeviceRecord {
  host::AudioDirection direction;
  std::vector<std::int16_t> played;  // playback: every frame taken, as 16-bit samples
  std::vector<Take> takes;
  std::uint64_t frames = 0;
  // When the device was told to drop what it holds.
  std::vector<pc::WallClock::Duration> flushes;

  // Frames taken by time `t`.
  std::uint64_t frames_taken_by(pc::WallClock::Duration t) const;
};

class ManualAudioDevice : public host::AudioDevice {
 public:
  ManualAudioDevice(ManualWallClock& clock, host::AudioDirection direction,
                    const host::AudioFormat& granted, host::AudioCallback callback, void* client,
                    const std::vector<std::uint8_t>& capture_source, DeviceRecord& record);
  ~ManualAudioDevice() override;
  ManualAudioDevice(const ManualAudioDevice&) = delete;
  ManualAudioDevice& operator=(const ManualAudioDevice&) = delete;

  const host::AudioFormat& granted() const override { return granted_; }
  void start() override;
  void close() override;
  bool lost() const override { return lost_; }
  void flush() override { record_.flushes.push_back(clock_.now()); }
  bool period_changes() const override { return !period_fixed_; }
  // Like PulseAudio's: the next take is of the new period.
  bool set_period(int frames) override {
    if (period_fixed_) return false;
    granted_.period_frames = frames;
    return true;
  }
  // From now on its period cannot change, as SDL's.
  void fix_period() { period_fixed_ = true; }
  // The device goes away, as when its sound server ends; like SDL's it
  // goes on taking, into nowhere.
  void lose() { lost_ = true; }

  // One take of `frames` (a period unless said), now: the callback fills
  // or is given that many frames.
  void take(std::size_t frames = 0);
  // The clock's takes pause until `t`, as a sound server slow to wake.
  void hold_until(pc::WallClock::Duration t);
  // When its next take is due, or none while not started.
  std::optional<pc::WallClock::Duration> next_take() const;
  pc::WallClock::Duration period() const;

  host::AudioDirection direction() const { return direction_; }
  bool started() const { return started_; }
  bool closed() const { return closed_; }
  const DeviceRecord& record() const { return record_; }

 private:
  ManualWallClock& clock_;
  host::AudioDirection direction_;
  host::AudioFormat granted_;
  host::AudioCallback callback_;
  void* client_;
  const std::vector<std::uint8_t>& capture_source_;
  bool started_ = false, closed_ = false, lost_ = false, period_fixed_ = false;
  DeviceRecord& record_;
  pc::WallClock::Duration next_take_{}, held_until_{};
  std::vector<std::uint8_t> buffer_;
};

class ManualAudioBackend : public host::AudioBackend {
 public:
  explicit ManualAudioBackend(ManualWallClock& clock) : clock_(clock) {}

  host::AudioFormat probe(host::AudioDirection direction, const host::AudioFormat& wanted,
                          host::AudioFreedom freedom) override;
  std::unique_ptr<host::AudioDevice> open(host::AudioDirection direction,
                                          const host::AudioFormat& wanted,
                                          host::AudioFreedom freedom, host::AudioCallback callback,
                                          void* client) override;

  // What a device grants where it may: the wanted format when unset.
  std::optional<host::AudioFormat> grant;
  // This many opens from now on fail, as a device gone away.
  int failing_opens = 0;
  // Devices opened before this time take nothing until then, as on a
  // sound server slow to wake.
  pc::WallClock::Duration held_until{};
  // Devices opened from now on cannot change their period.
  bool fixed_periods = false;
  // Opens asked for, failed ones included.
  int opens_tried = 0;
  // What each capture device delivers from its start, frame by frame
  // (interleaved); silence after its end.
  std::vector<std::uint8_t> capture_source;

  // One for each device opened, in order.
  std::deque<DeviceRecord> records;

  // The open device of that direction, or null.
  ManualAudioDevice* device(host::AudioDirection direction = host::AudioDirection::playback) const;

 private:
  host::AudioFormat granted(const host::AudioFormat& wanted, host::AudioFreedom freedom) const;

  ManualWallClock& clock_;
};

}  // namespace testing_support
