#include "host/sound/sound_input.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "pc/machine_stop.h"

namespace host {

namespace {
constexpr double queue_seconds = 2.5;
// Reads further apart than this are a new recording, not one that fell behind.
constexpr double pause_seconds = 1.0;
// A take waits this long for a device that delivers nothing before it goes
// on with silence: a stream (re)opened on an idle sound server can take
// 2 s to deliver its first block.
constexpr auto stall_limit = std::chrono::seconds(5);
// While a device wakes from a stall, a read waits this long for each block.
constexpr auto recovery_limit = std::chrono::milliseconds(100);
// A wait for the device looks for a break this often, or once every two
// periods of a longer one: its deliveries wake it once a period anyway.
constexpr auto break_slice = std::chrono::milliseconds(10);
// A device that would not open, or went away, is tried again this often.
constexpr auto retry_interval = std::chrono::seconds(1);
// Reads closer together than this are a take under way.
constexpr double reading_seconds = 0.010;
}  // namespace

void split_channels(const std::uint8_t* interleaved, int channels, std::size_t frames,
                    CapturedFrame* out) {
  const int second = channels > 1 ? 1 : 0;
  for (std::size_t f = 0; f < frames; ++f, interleaved += channels)
    out[f] = {interleaved[0], interleaved[second]};
}

SoundInput::SoundInput(double clock_hz, AudioBackend& backend, pc::WallClock& wall,
                       const pc::BreakRequest* breaks)
    : backend_(backend),
      wall_(wall),
      breaks_(breaks),
      format_(backend.probe(AudioDirection::capture, wanted,
                            {.rate = true, .channels = true, .period = false})),
      frames_(format_.rate_hz, clock_hz),
      ring_(static_cast<std::size_t>(queue_seconds * format_.rate_hz / block_frames)),
      channels_(format_.channels),
      clock_hz_(clock_hz),
      pause_limit_(static_cast<pc::Cycles>(pause_seconds * clock_hz)) {}

SoundInput::~SoundInput() {
  if (device_) device_->close();
}

void SoundInput::close_device() {
  device_->close();
  device_.reset();
  // With the callback gone this thread may empty the queue: the next
  // recording starts from what the device captures then.
  while (ring_.pop(&current_, 1) == 1) {
  }
  current_.count = 0;
  anchored_ = false;
}

void SoundInput::advance_to(pc::Cycles now) {
  reading_ = device_ && anchored_ &&
             now - last_read_at_ < static_cast<pc::Cycles>(reading_seconds * clock_hz_);
  if (device_ && now - last_read_at_ > pause_limit_) close_device();
}

void SoundInput::capture(void* self, std::uint8_t* stream, std::size_t bytes) {
  auto& input = *static_cast<SoundInput*>(self);
  const int channels = input.channels_;
  std::size_t frames = bytes / static_cast<std::size_t>(channels);
  Block block;
  while (frames > 0) {
    block.first = input.captured_;
    block.count = static_cast<std::uint32_t>(std::min(frames, block_frames));
    split_channels(stream, channels, block.count, block.frames.data());
    stream += block.count * static_cast<std::size_t>(channels);
    frames -= block.count;
    input.captured_ += block.count;
    // A full queue drops the block; the reader knows the gap by the numbers.
    input.ring_.push(&block, 1);
  }
  input.deliveries_.fetch_add(1, std::memory_order_release);
  input.unannounced_ += bytes / static_cast<std::size_t>(channels);
  if (input.unannounced_ >= input.wake_every_.load(std::memory_order_relaxed)) {
    input.unannounced_ = 0;
    input.wall_.wake_one(input.deliveries_);
  }
}

bool SoundInput::next_block(pc::WallClock::Duration limit) {
  const auto deadline = wall_.now() + limit;
  for (;;) {
    // Read before the pop: a delivery after it changes the word, so the
    // wait below cannot miss it.
    const std::uint32_t seen = deliveries_.load(std::memory_order_acquire);
    if (ring_.pop(&current_, 1) == 1) {
      note_delivery();
      return true;
    }
    const auto left = deadline - wall_.now();
    if (left <= pc::WallClock::Duration::zero()) return false;
    const pc::WallClock::Duration slice =
        std::max<pc::WallClock::Duration>(break_slice, 2 * format_.period());
    wall_.wait_for_change(deliveries_, seen, std::min(left, slice));
    if (breaks_ != nullptr) {
      breaks_->stop_if_requested();
    }
    // A device gone away (its sound server ended) will deliver nothing: it
    // is closed, and tried again as one that would not open.
    if (device_->lost()) {
      close_device();
      failed_at_ = wall_.now();
      return false;
    }
  }
}

void SoundInput::note_delivery() {
  // A device that has delivered a tenth of a second since its stall is
  // delivering again; a stray block is not enough.
  if (stalled_ && (delivered_since_stall_ += current_.count) >=
                      static_cast<std::uint64_t>(format_.rate_hz / 10))
    stalled_ = false;
}

void SoundInput::note_stall() {
  stalled_ = true;
  anchored_ = false;
  delivered_since_stall_ = 0;
}

bool SoundInput::anchor(std::uint64_t frame) {
  // The newest block whole: the reads that follow have it to go through
  // while the next one is captured. After a stall the device is only
  // looked at, so that a take does not wait for it read after read.
  bool any = current_.count > 0;
  while (ring_.pop(&current_, 1) == 1) {
    note_delivery();
    any = true;
  }
  if (!any && !next_block(stalled_ ? pc::WallClock::Duration::zero() : stall_limit)) {
    note_stall();
    return false;
  }
  offset_ = static_cast<std::int64_t>(current_.first) - static_cast<std::int64_t>(frame);
  anchored_ = true;
  return true;
}

bool SoundInput::open_device() {
  if (device_) return true;
  // One that would not open is tried again once a second, not at every read.
  if (failed_at_ && wall_.now() - *failed_at_ < retry_interval) return false;
  format_.period_frames =
      device_period_frames(activity_, wanted.period_frames, long_capture_frames(format_.rate_hz));
  // With a long period the reader is woken a period at a time, however
  // small the server's deliveries: a take that reads no key lags the
  // device by a period at most, and the computer sleeps between.
  wake_every_.store(format_.period_frames > wanted.period_frames
                        ? static_cast<std::uint32_t>(format_.period_frames)
                        : 0,
                    std::memory_order_relaxed);
  try {
    device_ = backend_.open(AudioDirection::capture, format_, {}, &SoundInput::capture, this);
  } catch (const std::runtime_error&) {
    failed_at_ = wall_.now();
    return false;
  }
  failed_at_.reset();
  // A new stream, waited for as such: the last one's stall is not its.
  stalled_ = false;
  device_->start();
  return true;
}

std::uint8_t SoundInput::silence(pc::Cycles at) {
  // Counted from read to read, so that a take's silence is its length
  // however sparse its reads.
  if (silent_ && at - last_read_at_ <= pause_limit_)
    silent_cycles_.fetch_add(at - last_read_at_, std::memory_order_relaxed);
  silent_ = true;
  last_read_at_ = at;
  return 128;
}

std::uint8_t SoundInput::sample(pc::InputChannel channel, pc::Cycles at) {
  if (!open_device()) return silence(at);
  const std::uint64_t frame = frames_.frame_at(at);
  if ((!anchored_ || at - last_read_at_ > pause_limit_) && !anchor(frame)) return silence(at);
  auto wanted = static_cast<std::uint64_t>(static_cast<std::int64_t>(frame) + offset_);
  while (wanted >= current_.first + current_.count) {
    // Waking after a stall, the device gets a short wait for each block.
    if (!next_block(stalled_ ? recovery_limit : stall_limit)) {
      // The device has stopped delivering: the next read looks again.
      note_stall();
      return silence(at);
    }
    if (current_.first > wanted) {
      // The queue overflowed while the program fell behind: these frames are gone.
      overruns_.fetch_add(1, std::memory_order_relaxed);
      offset_ += static_cast<std::int64_t>(current_.first - wanted);
      wanted = current_.first;
    }
  }
  silent_ = false;
  last_read_at_ = at;
  const CapturedFrame& f = current_.frames[wanted - current_.first];
  return channel == pc::InputChannel::one ? f.one : f.two;
}

double SoundInput::silent_seconds() const {
  return static_cast<double>(silent_cycles_.load(std::memory_order_relaxed)) / clock_hz_;
}

std::string SoundInput::status_text() const {
  std::string text = "sound in " + std::to_string(rate_hz()) + " Hz";
  if (std::uint64_t n = overruns()) text += ", " + std::to_string(n) + " overruns";
  if (const double silent = silent_seconds(); silent > 0) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, ", %.1f s silent", silent);
    text += seconds;
  }
  return text;
}

}  // namespace host
