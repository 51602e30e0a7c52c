#include "host/sound/sound_output.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>

namespace host {

namespace {
// Frames the ring holds ahead of the device beyond one period: room for
// the program's thread to come round between two takes of the device.
constexpr int margin_ms = 8;
// A device that takes nothing for this long has stalled (or is slow to
// start): the program stops waiting for it.
constexpr auto stall_limit = std::chrono::milliseconds(200);

// The audio callback counts its takes in a word the program's thread can
// sleep on; waking it is a system call that never blocks.
void wake_waiter(std::atomic<std::uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr,
          nullptr, 0);
}

void sleep_while_unchanged(std::atomic<std::uint32_t>& word, std::uint32_t seen,
                           std::chrono::nanoseconds timeout) {
  timespec t{static_cast<std::time_t>(timeout.count() / 1'000'000'000),
             static_cast<long>(timeout.count() % 1'000'000'000)};
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &t, nullptr,
          0);
}
}  // namespace

SoundOutput::SoundOutput(double clock_hz)
    : spec_(open_device(device_, false,
                        format_asked_of_sdl(AUDIO_S16SYS, 1, &SoundOutput::play, this),
                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE)),
      frames_(spec_.freq, clock_hz),
      ring_(static_cast<std::size_t>(spec_.samples) * 4),
      queue_target_(static_cast<std::size_t>(spec_.samples) +
                    static_cast<std::size_t>(spec_.freq * margin_ms / 1000)),
      blocker_(spec_.freq),
      next_frame_(frames_, 1),
      scratch_(1024) {}

SoundOutput::~SoundOutput() {
  device_.reset();
}

void SDLCALL SoundOutput::play(void* self, Uint8* stream, int bytes) {
  auto& output = *static_cast<SoundOutput*>(self);
  auto* frames = reinterpret_cast<std::int16_t*>(stream);
  const auto wanted = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
  const std::size_t got = output.ring_.pop(frames, wanted);
  if (got < wanted) {
    // The converter holds its value while the program is away.
    std::fill(frames + got, frames + wanted, output.held_level_.load(std::memory_order_relaxed));
    output.starved_frames_.fetch_add(wanted - got, std::memory_order_relaxed);
  }
  for (std::size_t i = 0; i < wanted; ++i) frames[i] = output.blocker_.step(frames[i]);
  output.pulls_.fetch_add(1, std::memory_order_release);
  wake_waiter(output.pulls_);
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
  if (ring_.size() > 0) start_device();
  // The run is over once the device has taken what is queued.
  while (device_ && ring_.size() > 0 && !stalled_ && wait_for_device()) {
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
    stalled_ = lost_in_stall_ = false;  // it takes frames again
    // Held since the ring ran dry: the device plays all there is to render
    // from its dry ring, so the output rests until the next change.
    if (ring_.size() == 0 && !tone_on_ && changed_at_ < queued_end_) resting_ = true;
  }
  // At rest the device's takes are all of the held level, whenever they
  // come: the lead the queue had is gone, and the next change goes out at
  // the device's next take.
  if (resting_) device_at_ = target;
  while (rendered_ < target) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(target - rendered_, scratch_.size()));
    for (std::size_t i = 0; i < count; ++i) scratch_[i] = level();
    // The frames the device has played already are dropped.
    const auto dropped = static_cast<std::size_t>(
        std::min<std::uint64_t>(device_at_ - std::min(device_at_, rendered_), count));
    if (dropped > 0 && tone_on_) note_change_too_late();  // the tone was not heard
    const std::size_t queued = push(scratch_.data() + dropped, count - dropped);
    if (queued > 0) queued_end_ = rendered_ + dropped + queued;
    rendered_ += count;
  }
  if (device_at_ <= rendered_) behind_ = false;
  if (ring_.size() >= static_cast<std::size_t>(spec_.samples)) start_device();
  close_when_at_rest();
}

void SoundOutput::close_when_at_rest() {
  // A second with nothing changing: the DC blocker has long faded the held
  // level to silence.
  if (!device_ || tone_on_ || rendered_ < changed_at_ + static_cast<std::uint64_t>(rate_hz()))
    return;
  device_.reset();
  // With the callback gone this thread may empty the ring: the silence in it
  // would only delay the next sound.
  while (ring_.pop(scratch_.data(), scratch_.size()) > 0) {
  }
  stalled_ = started_ = resting_ = false;
}

void SoundOutput::start_device() {
  // Started with a period queued, the device's first take carries sound
  // already: a sound server that is slow to ask for more still plays it.
  if (!device_ || started_) return;
  started_ = true;
  device_->start();
}

void SoundOutput::note_change() {
  changed_at_ = rendered_;
  resting_ = false;
  if (!device_) {
    // Everything up to now is past; the device starts with the change.
    try {
      open_device(device_, false, spec_, 0);
    } catch (const std::runtime_error&) {
      if (!lost_in_stall_) overruns_.fetch_add(1, std::memory_order_relaxed);
      lost_in_stall_ = true;
      return;
    }
    pulls_at_stall_ = pulls_.load(std::memory_order_acquire);
    device_at_ = queued_end_ = rendered_;
    starved_frames_.store(0, std::memory_order_relaxed);
    return;
  }
  note_change_too_late();
  note_change_while_stalled();
}

void SoundOutput::note_change_too_late() {
  // The device has played this moment already, at the held level.
  if (device_at_ <= rendered_ || behind_) return;
  behind_ = true;
  underruns_.fetch_add(1, std::memory_order_relaxed);
}

void SoundOutput::note_change_while_stalled() {
  if (!stalled_ || lost_in_stall_) return;
  lost_in_stall_ = true;
  overruns_.fetch_add(1, std::memory_order_relaxed);
}

std::size_t SoundOutput::push(const std::int16_t* frames, std::size_t count) {
  std::size_t queued = 0;
  while (device_ && queued < count) {
    if (stalled_) {
      // While the device takes nothing the rest is dropped.
      if (pulls_.load(std::memory_order_acquire) == pulls_at_stall_) break;
      stalled_ = lost_in_stall_ = false;
    }
    const std::size_t waiting = ring_.size();
    if (waiting < queue_target_) {
      queued += ring_.push(frames + queued, std::min(count - queued, queue_target_ - waiting));
    } else if (!started_) {
      start_device();
    } else if (!wait_for_device()) {
      stalled_ = true;
      pulls_at_stall_ = pulls_.load(std::memory_order_acquire);
    }
  }
  return queued;
}

bool SoundOutput::wait_for_device() {
  const std::uint32_t seen = pulls_.load(std::memory_order_acquire);
  const auto deadline = std::chrono::steady_clock::now() + stall_limit;
  while (pulls_.load(std::memory_order_acquire) == seen) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return false;
    sleep_while_unchanged(pulls_, seen, left);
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
