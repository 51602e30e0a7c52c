/*
 * Plays out time and sound as a sequence of steps on one thread. The clock jumps from one due take
 * or event to the next; a take calls the client's callback, logs itself in the device's record and
 * sets when the next is due. Devices attach to the clock as they are made and detach as they are
 * destroyed, so the clock and the back end, which owns the records, must outlive them.
 */
#include "support/manual_audio.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testing_support {

void ManualWallClock::detach(ManualAudioDevice& device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), &device), devices_.end());
}

void ManualWallClock::run_until(Duration end, const std::atomic<std::uint32_t>* word,
                                std::uint32_t seen) {
  for (;;) {
    // Tested before each step, so a word that has already changed returns at once with no time
    // passing.
    if (word != nullptr && word->load() != seen) return;
    // The earliest of the devices' takes and the events due by `end`.
    ManualAudioDevice* device = nullptr;
    Duration next = end;
    for (ManualAudioDevice* d : devices_) {
      const std::optional<Duration> at = d->next_take();
      // The null test admits a take due exactly at `end`; after that the strict comparison leaves
      // a tie with the device attached first.
      if (at && *at <= next && (device == nullptr || *at < next)) {
        device = d;
        next = *at;
      }
    }
    auto event = events_.end();
    for (auto e = events_.begin(); e != events_.end(); ++e)
      if (e->at <= next && (event == events_.end() || e->at < event->at)) event = e;
    // On a tie the event goes first: with both due at 10 ms, `next` is 10 ms and the event's time
    // is not later.
    if (event != events_.end() && (device == nullptr || event->at <= next)) {
      // An overdue event runs at the present time, since the clock must not go back.
      now_ = std::max(now_, event->at);
      // Taken out of the list before it runs: the event may add others through at(), which can
      // move the list's storage, or sleep, which enters this loop again and would find it still
      // due.
      const std::function<void()> run = std::move(event->run);
      events_.erase(event);
      run();
    } else if (device != nullptr) {
      now_ = std::max(now_, next);
      device->take();
    } else {
      break;
    }
  }
  // A callback that slept may already have carried the clock past `end`.
  now_ = std::max(now_, end);
}

ManualAudioDevice::ManualAudioDevice(ManualWallClock& clock, host::AudioDirection direction,
                                     const host::AudioFormat& granted, host::AudioCallback callback,
                                     void* client, const std::vector<std::uint8_t>& capture_source,
                                     DeviceRecord& record)
    : clock_(clock),
      direction_(direction),
      granted_(granted),
      callback_(callback),
      client_(client),
      capture_source_(capture_source),
      record_(record) {
  clock_.attach(*this);
}

ManualAudioDevice::~ManualAudioDevice() {
  clock_.detach(*this);
}

void ManualAudioDevice::start() {
  if (started_ || closed_) return;
  started_ = true;
  next_take_ = std::max(clock_.now(), held_until_);  // a real device asks at once
}

// With `started_` cleared the device has no next take, so the clock passes it over, and `closed_`
// keeps a later start() from reviving it.
void ManualAudioDevice::close() {
  closed_ = true;
  started_ = false;
}

// Multiplies before dividing to keep precision: 480 frames at 48000 Hz are 480 s / 48000 = 10 ms.
pc::WallClock::Duration ManualAudioDevice::period() const {
  return pc::WallClock::Duration(std::chrono::seconds(granted_.period_frames)) / granted_.rate_hz;
}

std::optional<pc::WallClock::Duration> ManualAudioDevice::next_take() const {
  if (!started_) return std::nullopt;
  return next_take_;
}

// Can put the next take off but not bring it forward; a hold set before start() is kept in
// `held_until_` and applied there.
void ManualAudioDevice::hold_until(pc::WallClock::Duration t) {
  held_until_ = t;
  next_take_ = std::max(next_take_, t);
}

void ManualAudioDevice::take(std::size_t frames) {
  if (closed_) throw std::logic_error("a take from a closed device");
  if (frames == 0) frames = static_cast<std::size_t>(granted_.period_frames);
  buffer_.assign(frames * granted_.frame_bytes(), 0);
  const bool capture = direction_ == host::AudioDirection::capture;
  if (capture) {
    // The source position follows from the frames already delivered, clamped to the source's end.
    // With 1-byte frames, a source of 100 and 80 delivered, a take of 48 copies 20 bytes and
    // leaves 28 at 128, the midpoint of unsigned 8-bit samples.
    const std::size_t from =
        std::min<std::size_t>(record_.frames * granted_.frame_bytes(), capture_source_.size());
    const std::size_t n = std::min(buffer_.size(), capture_source_.size() - from);
    std::fill(buffer_.begin(), buffer_.end(), std::uint8_t{128});
    std::copy_n(capture_source_.begin() + static_cast<std::ptrdiff_t>(from), n, buffer_.begin());
  }
  // Logged ahead of the callback, so the time is that of the take's start even if the callback
  // moves the clock.
  record_.takes.push_back({clock_.now(), record_.frames, frames});
  callback_(client_, buffer_.data(), buffer_.size());
  // Samples of other types are not kept, though their frames still count.
  if (!capture && granted_.sample == host::SampleType::s16) {
    std::vector<std::int16_t>& played = record_.played;
    const std::size_t first = played.size();
    played.resize(first + buffer_.size() / 2);
    std::memcpy(played.data() + first, buffer_.data(), buffer_.size());
  }
  record_.frames += frames;
  // Counts from the due time, not from now, so a late take does not shift those after it. The
  // period is read after the callback, which may have changed it.
  next_take_ += period();
}

// The first take after `t` knows the total before it. With takes of 480 at 0, 10 and 20 ms, t = 10
// ms gives 960: a take exactly at `t` counts.
std::uint64_t DeviceRecord::frames_taken_by(pc::WallClock::Duration t) const {
  for (const Take& take : takes)
    if (take.at > t) return take.frames_before;
  return frames;
}

// Fails while opens would, but does not use up one of the failures.
host::AudioFormat ManualAudioBackend::probe(host::AudioDirection, const host::AudioFormat& wanted,
                                            host::AudioFreedom freedom) {
  if (failing_opens > 0) throw std::runtime_error("no sound: the manual device is away");
  return granted(wanted, freedom);
}

// `grant` overrides just the fields the caller left free; the sample type stays as wanted.
host::AudioFormat ManualAudioBackend::granted(const host::AudioFormat& wanted,
                                              host::AudioFreedom freedom) const {
  host::AudioFormat granted = wanted;
  if (grant) {
    if (freedom.rate) granted.rate_hz = grant->rate_hz;
    if (freedom.channels) granted.channels = grant->channels;
    if (freedom.period) granted.period_frames = grant->period_frames;
  }
  return granted;
}

std::unique_ptr<host::AudioDevice> ManualAudioBackend::open(host::AudioDirection direction,
                                                            const host::AudioFormat& wanted,
                                                            host::AudioFreedom freedom,
                                                            host::AudioCallback callback,
                                                            void* client) {
  ++opens_tried;
  if (failing_opens > 0) {
    --failing_opens;
    throw std::runtime_error("no sound: the manual device is away");
  }
  // The record comes first because the device keeps a reference to it; adding to the end of a
  // deque leaves earlier references valid.
  records.push_back(DeviceRecord{direction, {}, {}, 0, {}});
  auto device =
      std::make_unique<ManualAudioDevice>(clock_, direction, granted(wanted, freedom), callback,
                                          client, capture_source, records.back());
  if (clock_.now() < held_until) device->hold_until(held_until);
  if (fixed_periods) device->fix_period();
  return device;
}

// Searches from the newest back, skipping devices that are closed but not yet destroyed.
ManualAudioDevice* ManualAudioBackend::device(host::AudioDirection direction) const {
  const std::vector<ManualAudioDevice*>& devices = clock_.devices();
  for (auto d = devices.rbegin(); d != devices.rend(); ++d)
    if ((*d)->direction() == direction && !(*d)->closed()) return *d;
  return nullptr;
}

}  // namespace testing_support
