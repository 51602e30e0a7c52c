#include "host/sound_output.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace host {

namespace {
// Silence queued ahead of the first frame: the program's thread may fall
// this far behind the device before the ring runs dry.
constexpr int lead_buffers = 4;
// A full ring means the program is ahead of the device; it waits, as the
// real PC would have spent that time. A device that takes nothing for this
// long has stopped.
constexpr auto stall_limit = std::chrono::seconds(1);
constexpr auto poll_interval = std::chrono::milliseconds(1);
}  // namespace

SoundOutput::SoundOutput(double clock_hz)
    : device_(false, format_asked_of_sdl(AUDIO_S16SYS, 1, &SoundOutput::play, this),
              SDL_AUDIO_ALLOW_FREQUENCY_CHANGE),
      frames_(device_.obtained().freq, clock_hz),
      ring_(static_cast<std::size_t>(device_.obtained().freq)),  // a second
      blocker_(device_.obtained().freq),
      scratch_(1024) {}

SoundOutput::~SoundOutput() {
  device_.close();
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
}

void SoundOutput::write(std::uint8_t value, pc::Cycles at) {
  render_until(at);
  if (value != held_) note_change_too_late();
  held_ = value;
  held_level_.store(converter_level(value), std::memory_order_relaxed);
}

void SoundOutput::advance_to(pc::Cycles now) {
  render_until(now);
}

void SoundOutput::tone(double frequency_hz, pc::Cycles at) {
  render_until(at);
  note_change_too_late();
  tone_on_ = true;
  tone_step_ = frequency_hz / rate_hz();
}

void SoundOutput::silence(pc::Cycles at) {
  render_until(at);
  note_change_too_late();
  tone_on_ = false;
}

void SoundOutput::finish(pc::Cycles at) {
  render_until(at);
  // Let what is queued play out before the device closes, for as long as
  // the device keeps taking it.
  auto last_progress = std::chrono::steady_clock::now();
  for (std::size_t queued = ring_.size(); queued > 0;) {
    std::this_thread::sleep_for(poll_interval);
    std::size_t now_queued = ring_.size();
    auto now = std::chrono::steady_clock::now();
    if (now_queued < queued) last_progress = now;
    if (now - last_progress > stall_limit) break;
    queued = now_queued;
  }
  std::this_thread::sleep_for(
      std::chrono::milliseconds(1000 * device_.obtained().samples / rate_hz() + 1));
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
  if (!started_) {
    started_ = true;
    const std::vector<std::int16_t> lead(lead_buffers * device_.obtained().samples, level());
    ring_.push(lead.data(), lead.size());
    device_.start();
  }
  const std::uint64_t target = frames_.frame_at(at);
  owed_frames_ += starved_frames_.exchange(0, std::memory_order_relaxed);
  while (rendered_ < target) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(target - rendered_, scratch_.size()));
    for (std::size_t i = 0; i < count; ++i) scratch_[i] = level();
    rendered_ += count;
    // The device has played these frames already, at the held level.
    const auto dropped = static_cast<std::size_t>(std::min<std::uint64_t>(owed_frames_, count));
    owed_frames_ -= dropped;
    if (dropped > 0 && tone_on_) note_change_too_late();  // the tone was not heard
    push(scratch_.data() + dropped, count - dropped);
  }
  if (owed_frames_ == 0) behind_ = false;
}

void SoundOutput::note_change_too_late() {
  // The device has played this moment already, at the held level.
  if (owed_frames_ == 0 || behind_) return;
  behind_ = true;
  underruns_.fetch_add(1, std::memory_order_relaxed);
}

void SoundOutput::push(const std::int16_t* frames, std::size_t count) {
  auto last_progress = std::chrono::steady_clock::now();
  for (;;) {
    std::size_t pushed = ring_.push(frames, count);
    frames += pushed;
    count -= pushed;
    if (count == 0) {
      device_stopped_ = false;
      return;
    }
    auto now = std::chrono::steady_clock::now();
    if (pushed > 0) last_progress = now;
    if (device_stopped_ || now - last_progress > stall_limit) {
      // The device has stopped taking frames: these are lost, and counted.
      if (!device_stopped_) overruns_.fetch_add(1, std::memory_order_relaxed);
      device_stopped_ = true;
      return;
    }
    std::this_thread::sleep_for(poll_interval);
  }
}

std::string SoundOutput::status_text() const {
  std::string text = "sound out " + std::to_string(rate_hz()) + " Hz";
  if (std::uint64_t n = underruns()) text += ", " + std::to_string(n) + " underruns";
  if (std::uint64_t n = overruns()) text += ", " + std::to_string(n) + " overruns";
  return text;
}

}  // namespace host
