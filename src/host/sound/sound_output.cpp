#include "host/sound/sound_output.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace host {

namespace {
// Frames the ring holds ahead of the device beyond one period: room for
// the program's thread to come round between two takes of the device.
constexpr int margin_ms = 8;
// A device that takes nothing for this long has stalled (or is slow to
// start): the program stops waiting for it.
constexpr auto stall_limit = std::chrono::milliseconds(200);
}  // namespace

SoundOutput::SoundOutput(double clock_hz, AudioBackend& backend, pc::WallClock& wall)
    : backend_(backend),
      wall_(wall),
      format_((device_ = backend.open(AudioDirection::playback, wanted,
                                      {.rate = true, .channels = false, .period = true},
                                      &SoundOutput::play, this))
                  ->granted()),
      frames_(format_.rate_hz, clock_hz),
      ring_(static_cast<std::size_t>(format_.period_frames) * 4),
      queue_target_(static_cast<std::size_t>(format_.period_frames) +
                    static_cast<std::size_t>(format_.rate_hz * margin_ms / 1000)),
      blocker_(format_.rate_hz),
      next_frame_(frames_, 1),
      scratch_(1024) {
  queue_.device = DeviceState::open;
}

SoundOutput::~SoundOutput() {
  if (device_) device_->close();
}

void SoundOutput::play(void* self, std::uint8_t* stream, std::size_t bytes) {
  auto& output = *static_cast<SoundOutput*>(self);
  auto* frames = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t wanted = bytes / sizeof(std::int16_t);
  const std::size_t got = output.ring_.pop(frames, wanted);
  if (got < wanted) {
    // The converter holds its value while the program is away.
    std::fill(frames + got, frames + wanted, output.held_level_.load(std::memory_order_relaxed));
    output.starved_frames_.fetch_add(wanted - got, std::memory_order_relaxed);
  }
  for (std::size_t i = 0; i < wanted; ++i) frames[i] = output.blocker_.step(frames[i]);
  output.pulls_.fetch_add(1, std::memory_order_release);
  output.wall_.wake_one(output.pulls_);
}

QueueAction SoundOutput::apply(QueueEvent event) {
  const QueueStep s = step(queue_, event);
  queue_ = s.next;
  if (s.underrun) underruns_.fetch_add(1, std::memory_order_relaxed);
  if (s.overrun) overruns_.fetch_add(1, std::memory_order_relaxed);
  switch (s.action) {
    case QueueAction::open:
      open_device();
      return QueueAction::none;
    case QueueAction::start:
      device_->start();
      return QueueAction::none;
    case QueueAction::close:
      device_->close();
      device_.reset();
      // With the callback gone this thread may empty the ring: the silence
      // in it would only delay the next sound.
      while (ring_.pop(scratch_.data(), scratch_.size()) > 0) {
      }
      return QueueAction::none;
    default:
      return s.action;
  }
}

void SoundOutput::open_device() {
  try {
    device_ = backend_.open(AudioDirection::playback, format_, {}, &SoundOutput::play, this);
  } catch (const std::runtime_error&) {
    apply(QueueEvent::open_failed);
    return;
  }
  pulls_at_stall_ = pulls_.load(std::memory_order_acquire);
  device_at_ = queued_end_ = rendered_;
  starved_frames_.store(0, std::memory_order_relaxed);
}

void SoundOutput::write(std::uint8_t value, pc::Cycles at) {
  render_until(at);
  if (value != held_) note_change();
  held_ = value;
  held_level_.store(converter_level(value), std::memory_order_relaxed);
}

void SoundOutput::advance_to(pc::Cycles now) {
  render_until(now);
}

void SoundOutput::tone(double frequency_hz, pc::Cycles at) {
  render_until(at);
  note_change();
  tone_on_ = true;
  tone_step_ = frequency_hz / rate_hz();
}

void SoundOutput::silence(pc::Cycles at) {
  render_until(at);
  note_change();
  tone_on_ = false;
}

void SoundOutput::finish(pc::Cycles at) {
  render_until(at);
  if (ring_.size() > 0) apply(QueueEvent::enough_queued);
  // The run is over once the device has taken what is queued.
  while (ring_.size() > 0 && apply(QueueEvent::drain) == QueueAction::wait && wait_for_device()) {
  }
}

std::int16_t SoundOutput::level() {
  int x = converter_level(held_);
  if (tone_on_) {
    x += tone_phase_ < 0.5 ? tone_level : -tone_level;
    tone_phase_ += tone_step_;
    if (tone_phase_ >= 1.0) tone_phase_ -= 1.0;
  }
  return static_cast<std::int16_t>(x);
}

void SoundOutput::render_until(pc::Cycles at) {
  if (at < next_frame_.first_cycle()) return;  // still within the frame under way
  // Mostly one frame further, stepped to; a longer stretch is sought.
  next_frame_.step();
  if (at >= next_frame_.first_cycle()) next_frame_.seek(frames_.frame_at(at) + 1);
  const std::uint64_t target = next_frame_.frame() - 1;
  // A dry ring: the device played past all that was queued, at the held level.
  if (std::uint64_t starved = starved_frames_.exchange(0, std::memory_order_relaxed)) {
    device_at_ = std::max(device_at_, queued_end_) + starved;
    const bool held_since = ring_.size() == 0 && !tone_on_ && changed_at_ < queued_end_;
    apply(held_since ? QueueEvent::ran_dry_at_rest : QueueEvent::ran_dry);
  }
  // At rest the device's takes are all of the held level, whenever they
  // come: the lead the queue had is gone, and the next change goes out at
  // the device's next take.
  if (queue_.resting) device_at_ = target;
  while (rendered_ < target) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(target - rendered_, scratch_.size()));
    for (std::size_t i = 0; i < count; ++i) scratch_[i] = level();
    // The frames the device has played already are dropped.
    const auto dropped = static_cast<std::size_t>(
        std::min<std::uint64_t>(device_at_ - std::min(device_at_, rendered_), count));
    if (dropped > 0 && tone_on_) apply(QueueEvent::sound_dropped);  // the tone was not heard
    const std::size_t queued = push(scratch_.data() + dropped, count - dropped);
    if (queued > 0) queued_end_ = rendered_ + dropped + queued;
    rendered_ += count;
  }
  if (device_at_ <= rendered_) apply(QueueEvent::caught_up);
  if (ring_.size() >= static_cast<std::size_t>(format_.period_frames))
    apply(QueueEvent::enough_queued);
  if (!tone_on_ && rendered_ >= changed_at_ + static_cast<std::uint64_t>(rate_hz()))
    apply(QueueEvent::quiet_second);
}

void SoundOutput::note_change() {
  changed_at_ = rendered_;
  apply(device_at_ > rendered_ ? QueueEvent::late_change : QueueEvent::change);
}

std::size_t SoundOutput::push(const std::int16_t* frames, std::size_t count) {
  std::size_t queued = 0;
  while (queued < count) {
    if (queue_.stalled && pulls_.load(std::memory_order_acquire) != pulls_at_stall_)
      apply(QueueEvent::took);
    const std::size_t waiting = ring_.size();
    switch (apply(waiting < queue_target_ ? QueueEvent::frames_due : QueueEvent::ring_full)) {
      case QueueAction::queue:
        queued += ring_.push(frames + queued, std::min(count - queued, queue_target_ - waiting));
        break;
      case QueueAction::wait:
        if (!wait_for_device()) {
          apply(QueueEvent::wait_timed_out);
          pulls_at_stall_ = pulls_.load(std::memory_order_acquire);
        }
        break;
      case QueueAction::drop:
        return queued;  // the rest is dropped
      default:
        break;
    }
  }
  return queued;
}

bool SoundOutput::wait_for_device() {
  const std::uint32_t seen = pulls_.load(std::memory_order_acquire);
  const auto deadline = wall_.now() + stall_limit;
  while (pulls_.load(std::memory_order_acquire) == seen) {
    const auto left = deadline - wall_.now();
    if (left <= pc::WallClock::Duration::zero()) return false;
    wall_.wait_for_change(pulls_, seen, left);
  }
  return true;
}

std::string SoundOutput::status_text() const {
  std::string text = "sound out " + std::to_string(rate_hz()) + " Hz";
  if (std::uint64_t n = underruns()) text += ", " + std::to_string(n) + " underruns";
  if (std::uint64_t n = overruns()) text += ", " + std::to_string(n) + " overruns";
  return text;
}

}  // namespace host
