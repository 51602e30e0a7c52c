#include "host/sound/sound_output.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace host {

namespace {
// Frames the ring holds ahead of the device beyond one period: room for
// the program's thread to come round between two takes of the device,
// at least this long, and half a period.
constexpr int margin_ms = 3;
// A device that takes nothing for this long has stalled: the program
// stops waiting for it. A sound server slow to start (PulseAudio's idle
// null sink asks for its second period after 2 s) is waited for.
constexpr auto stall_limit = std::chrono::seconds(5);
// While waiting, the device is looked at for having gone away, and the
// break request too, at least this often, or once every two periods of a
// longer one: its takes wake the wait once a period, and a break or a
// stop wakes it at once (wake_waits), so a shorter slice would only add
// wake-ups of its own.
constexpr auto lost_check = std::chrono::milliseconds(10);
// A lost device is tried again at most this often.
constexpr auto retry_interval = std::chrono::seconds(1);

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}
}  // namespace

SoundOutput::SoundOutput(double clock_hz, AudioBackend& backend, pc::WallClock& wall,
                         const pc::BreakRequest* breaks)
    : backend_(backend),
      wall_(wall),
      breaks_(breaks),
      format_(backend.probe(AudioDirection::playback, wanted,
                            {.rate = true, .channels = false, .period = true})),
      frames_(format_.rate_hz, clock_hz),
      short_period_(format_.period_frames),
      ring_(
          static_cast<std::size_t>(std::max(short_period_, long_playback_frames(format_.rate_hz))) *
          4),
      blocker_(format_.rate_hz),
      heard_(format_.rate_hz,
             2 * static_cast<std::uint64_t>(long_playback_frames(format_.rate_hz))),
      next_frame_(frames_, 1),
      scratch_(1024) {
  // The device opens with the first change: a run that sounds nothing
  // never waits on a sound server slow to take its first periods.
  set_period(short_period_);
}

SoundOutput::~SoundOutput() {
  if (device_) device_->close();
}

void SoundOutput::play(void* self, std::uint8_t* stream, std::size_t bytes) {
  auto& output = *static_cast<SoundOutput*>(self);
  auto* frames = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t wanted = bytes / sizeof(std::int16_t);
  if (output.discard_.exchange(false, std::memory_order_acquire)) {
    // A stop: what was queued for the device is not to be heard.
    while (output.ring_.pop(frames, wanted) > 0) {
    }
  }
  const std::size_t got = output.ring_.pop(frames, wanted);
  if (got < wanted) {
    // The converter holds its value while the program is away.
    std::fill(frames + got, frames + wanted, output.held_level_.load(std::memory_order_relaxed));
    output.starved_frames_.fetch_add(wanted - got, std::memory_order_relaxed);
  }
  for (std::size_t i = 0; i < wanted; ++i) frames[i] = output.blocker_.step(frames[i]);
  const std::uint64_t taken = output.taken_frames_.load(std::memory_order_relaxed);
  if (got > 0) output.ring_end_taken_.store(taken + got, std::memory_order_relaxed);
  output.taken_frames_.store(taken + wanted, std::memory_order_release);
  output.pulls_.fetch_add(1, std::memory_order_release);
  if (got < wanted || output.ring_.size() < output.wake_below_.load(std::memory_order_relaxed))
    output.wall_.wake_one(output.pulls_);
}

QueueAction SoundOutput::apply(QueueEvent event) {
  const QueueStep s = step(queue_, event);
  if (queue_.stalled && !s.next.stalled) note_stall_time();  // the stall is over
  queue_ = s.next;
  if (s.underrun) underruns_.fetch_add(1, std::memory_order_relaxed);
  if (s.overrun) overruns_.fetch_add(1, std::memory_order_relaxed);
  if (s.lost) {
    losses_.fetch_add(1, std::memory_order_relaxed);
    last_try_ = wall_.now();  // the first retry comes a second after the loss
    lost_since_.store(last_try_.count(), std::memory_order_relaxed);
  }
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
      // in it would only delay the next sound. (Into a buffer of its own:
      // scratch_ may hold the batch.)
      for (std::array<std::int16_t, 256> emptied; ring_.pop(emptied.data(), emptied.size()) > 0;) {
      }
      return QueueAction::none;
    default:
      return s.action;
  }
}

std::size_t SoundOutput::queue_for(int period_frames) const {
  return static_cast<std::size_t>(period_frames +
                                  std::max(period_frames / 2, format_.rate_hz * margin_ms / 1000));
}

void SoundOutput::set_period(int frames) {
  format_.period_frames = frames;
  queue_target_ = queue_for(frames);
  // The program's thread is woken only once the ring holds less than a
  // period (every other take of the device's): between, it has nothing
  // to do, and the server holds a period besides.
  wake_below_.store(static_cast<std::size_t>(frames), std::memory_order_relaxed);
}

// The period follows what the program does. A device opens with the
// short period, whose first take comes at once; it is given a longer one
// once it has taken that first period and the ring holds the longer one,
// so that its first ask for it finds the sound there. Back to a shorter
// one, the program first waits for the device to take all the ring holds
// and to play out what it holds itself, so that it goes on (to its menu,
// say) in step with what is heard, and a key after it is heard at once. A
// back end that cannot change an open device's period keeps it until it
// closes.
void SoundOutput::follow_activity() {
  if (device_ == nullptr) {
    if (format_.period_frames != short_period_) set_period(short_period_);
    return;
  }
  // Stopped, it keeps the short period until it sounds again.
  if (flushed_) return;
  const int frames =
      device_period_frames(activity_, short_period_, long_playback_frames(format_.rate_hz));
  const bool changes = period_changes_ && queue_.device == DeviceState::playing &&
                       pulls_.load(std::memory_order_acquire) != pulls_at_open_;
  // The queue is the period's own, but while a longer one is on its way.
  if (frames <= format_.period_frames || !changes) queue_target_ = queue_for(format_.period_frames);
  if (frames == format_.period_frames || !changes) return;
  const std::chrono::nanoseconds held = format_.period();
  if (frames > format_.period_frames) {
    queue_target_ = queue_for(frames);
    if (ring_.size() < static_cast<std::size_t>(frames)) return;
  } else if (!hand_over_ring()) {
    return;
  }
  if (!device_->set_period(frames)) {
    period_changes_ = false;
    queue_target_ = queue_for(format_.period_frames);
    return;
  }
  set_period(frames);
  // Its next take comes once what it held has played out.
  if (held > format_.period()) wait_for_take(held);
}

// Waits until the device has taken all that the ring holds; false when it
// will not (a stop, or the device lost or stalled).
bool SoundOutput::hand_over_ring() {
  while (ring_.size() > 0)
    if (!wait_for_take(format_.period()) || device_ == nullptr || queue_.stalled) return false;
  return true;
}

void SoundOutput::flush_for_stop() {
  if (device_ == nullptr) return;
  flushed_ = true;
  // The short period first: what the device asks for anew after the flush
  // is then a short period of the held level, which the next sound does
  // not wait behind.
  if (format_.period_frames != short_period_ && device_->set_period(short_period_))
    set_period(short_period_);
  discard_.store(true, std::memory_order_release);
  device_->flush();
  heard_.reset(taken_frames_.load(std::memory_order_relaxed));
}

void SoundOutput::open_device() {
  last_try_ = wall_.now();
  try {
    device_ = backend_.open(AudioDirection::playback, format_, {}, &SoundOutput::play, this);
  } catch (const std::runtime_error&) {
    apply(QueueEvent::open_failed);
    return;
  }
  if (queue_.lost) {
    lost_for_.fetch_add(last_try_.count() - lost_since_.exchange(not_lost),
                        std::memory_order_relaxed);
    apply(QueueEvent::reopened);
  }
  pulls_at_stall_ = pulls_at_check_ = pulls_at_open_ = pulls_.load(std::memory_order_acquire);
  // A back end that cannot change the period is not given a longer one's queue.
  period_changes_ = device_->period_changes();
  device_at_ = queued_end_ = rendered_;
  starved_frames_.store(0, std::memory_order_relaxed);
  heard_.reset(taken_frames_.load(std::memory_order_relaxed));
}

void SoundOutput::write(std::uint8_t value, pc::Cycles at) {
  render_until(at);
  if (value != held_) {
    flushed_ = false;
    note_change();
  }
  held_ = value;
  held_level_.store(converter_level(value), std::memory_order_relaxed);
  if (pending_ >= batch_frames) settle();
}

void SoundOutput::advance_to(pc::Cycles now) {
  render_until(now);
  settle();
}

void SoundOutput::tone(double frequency_hz, pc::Cycles at) {
  render_until(at);
  flushed_ = false;
  note_change();
  settle();
  tone_on_ = true;
  tone_step_ = frequency_hz / rate_hz();
}

void SoundOutput::silence(pc::Cycles at) {
  render_until(at);
  note_change();
  settle();
  tone_on_ = false;
}

void SoundOutput::finish(pc::Cycles at) {
  // A run ended by a break is not heard out.
  if (breaks_ != nullptr && breaks_->requested()) return flush_for_stop();
  render_until(at);
  settle();
  if (ring_.size() > 0) apply(QueueEvent::enough_queued);
  // The run is over once the device has taken what is queued.
  while (ring_.size() > 0 && apply(QueueEvent::drain) == QueueAction::wait) {
    const Wait wait = wait_for_device(format_.period());
    if (wait == Wait::lost) apply(QueueEvent::device_lost);
    if (wait != Wait::took) break;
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

// Faded where the device is: what the ring holds is still to be heard.
void SoundOutput::close_if_faded() {
  if (!tone_on_ && faded_at(rendered_ - ring_.size())) apply(QueueEvent::faded);
}

// Renders the frames up to `at` into the batch, frame by frame: a sample
// loop's write is a few frames on. A longer stretch is sought, and queued
// a batch at a time.
void SoundOutput::render_until(pc::Cycles at) {
  if (at < next_frame_.first_cycle()) return;  // still within the frame under way
  for (int steps = 0; at >= next_frame_.first_cycle() && steps < walk_steps; ++steps)
    next_frame_.step();
  if (at >= next_frame_.first_cycle()) next_frame_.seek(frames_.frame_at(at) + 1);
  const std::uint64_t target = next_frame_.frame() - 1;
  // With no device a held level is nothing to render: a wait at the menu
  // costs no frames.
  if (queue_.device == DeviceState::closed && !tone_on_) {
    rendered_ = std::max(rendered_ + pending_, target);
    pending_ = 0;
    return settle();
  }
  while (rendered_ + pending_ < target) {
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(target - rendered_ - pending_, scratch_.size() - pending_));
    for (std::size_t i = 0; i < count; ++i) scratch_[pending_ + i] = level();
    pending_ += count;
    if (pending_ == scratch_.size()) settle();
  }
}

// What the device did meanwhile, and the batch queued or dropped.
void SoundOutput::settle() {
  // A command stopped: what was queued for it is not heard, nor waited for.
  if (activity_ != nullptr && activity_->stops() != stops_seen_) {
    stops_seen_ = activity_->stops();
    flush_for_stop();
  }
  look_at_device();
  const std::uint64_t target = rendered_ + pending_;
  // A dry ring: the device played past all that was queued, at the held level.
  if (std::uint64_t starved = starved_frames_.exchange(0, std::memory_order_relaxed)) {
    device_at_ = std::max(device_at_, queued_end_) + starved;
    const bool held_since = ring_.size() == 0 && !tone_on_ && changed_at_ < queued_end_;
    apply(held_since ? QueueEvent::ran_dry_at_rest : QueueEvent::ran_dry);
  }
  if (batch_change_) {
    // Its first change is the one that may have come too late.
    apply(device_at_ > *batch_change_ ? QueueEvent::late_change : QueueEvent::change);
    batch_change_.reset();
  }
  // At rest the device's takes are all of the held level, whenever they
  // come: the lead the queue had is gone, and the next change goes out at
  // the device's next take.
  if (queue_.resting) device_at_ = std::max(device_at_, target);
  // A held level is not queued for a closed device, nor for one flushed
  // for a stop, which plays it from its emptied ring: the program does not
  // wait for a sound server slow to ask again after a flush.
  if ((queue_.device == DeviceState::closed || flushed_) && !tone_on_) rendered_ = target;
  if (rendered_ < target) {
    // The frames the device has played already are dropped.
    const auto dropped = static_cast<std::size_t>(
        std::min<std::uint64_t>(device_at_ - std::min(device_at_, rendered_), pending_));
    if (dropped > 0 && tone_on_) apply(QueueEvent::sound_dropped);  // the tone was not heard
    const std::size_t queued = push(scratch_.data() + dropped, pending_ - dropped);
    if (queued > 0) queued_end_ = rendered_ + dropped + queued;
  }
  rendered_ = target;
  pending_ = 0;
  if (device_at_ <= rendered_) apply(QueueEvent::caught_up);
  if (ring_.size() >= static_cast<std::size_t>(format_.period_frames))
    apply(QueueEvent::enough_queued);
  close_if_faded();
  // After the batch is queued: a shorter period waits for the device to take it.
  follow_activity();
}

// A device that went away is told by its back end, which may go on
// calling back all the same; it is looked at once a take at most. A lost
// device is tried again once a retry is due.
void SoundOutput::look_at_device() {
  if (device_) {
    const std::uint32_t pulls = pulls_.load(std::memory_order_acquire);
    if (pulls == pulls_at_check_) return;
    pulls_at_check_ = pulls;
    observe_takes();
    if (device_->lost()) apply(QueueEvent::device_lost);
  } else if (queue_.lost && wall_.now() - last_try_ >= retry_interval) {
    apply(QueueEvent::retry_due);
  }
}

// While the device's takes pace the program, a change is news to the
// queue only when it comes late, which the batch's settling tells: the
// change itself waits for it. Else (the device closed, resting or
// stalled, or it has just played from a dry ring) it is told at once, so
// that the device opens, or the program takes the device's pace, from
// the change on.
void SoundOutput::note_change() {
  changed_at_ = rendered_ + pending_;
  if (paces() && starved_frames_.load(std::memory_order_relaxed) == 0) {
    if (!batch_change_) batch_change_ = changed_at_;
    return;
  }
  settle();
  apply(device_at_ > changed_at_ ? QueueEvent::late_change : QueueEvent::change);
}

std::size_t SoundOutput::push(const std::int16_t* frames, std::size_t count) {
  std::size_t queued = 0;
  while (queued < count) {
    if (queue_.stalled && pulls_.load(std::memory_order_acquire) != pulls_at_stall_)
      apply(QueueEvent::took);
    const std::size_t waiting = ring_.size();
    const bool stalled = queue_.stalled;
    switch (apply(waiting < queue_target_ ? QueueEvent::frames_due : QueueEvent::ring_full)) {
      case QueueAction::queue:
        queued += ring_.push(frames + queued, std::min(count - queued, queue_target_ - waiting));
        break;
      case QueueAction::wait:
        if (!wait_for_take(format_.period())) return queued;
        break;
      case QueueAction::drop:
        if (stalled) {
          note_stall_time();
          // Sound the device never played, told in full; a level that has
          // faded is silence, and no loss.
          if (tone_on_ || !faded_at(rendered_))
            lost_frames_.fetch_add(count - queued, std::memory_order_relaxed);
        }
        return queued;  // the rest is dropped
      default:
        break;
    }
  }
  return queued;
}

bool SoundOutput::wait_for_take(std::chrono::nanoseconds held) {
  const pc::WallClock::Duration from = wall_.now();
  switch (wait_for_device(held)) {
    case Wait::took:
      observe_takes();
      if (after_take_) after_take_();
      break;
    case Wait::broken:
      flush_for_stop();
      return false;  // the program stops: what is left is not waited for
    case Wait::timed_out:
      apply(QueueEvent::wait_timed_out);
      pulls_at_stall_ = pulls_.load(std::memory_order_acquire);
      stall_from_ = from;
      stalled_before_ = stalled_for_.load(std::memory_order_relaxed);
      note_stall_time();
      break;
    case Wait::lost:
      apply(QueueEvent::device_lost);
      break;
  }
  return true;
}

void SoundOutput::note_stall_time() {
  stalled_for_.store(stalled_before_ + (wall_.now() - stall_from_).count(),
                     std::memory_order_relaxed);
}

SoundOutput::Wait SoundOutput::wait_for_device(std::chrono::nanoseconds held) {
  const std::uint32_t seen = pulls_.load(std::memory_order_acquire);
  const auto deadline = wall_.now() + stall_limit;
  while (pulls_.load(std::memory_order_acquire) == seen) {
    if ((breaks_ != nullptr && breaks_->requested()) || (stops_ != nullptr && stops_->requested()))
      return Wait::broken;
    if (device_->lost()) return Wait::lost;
    const auto left = deadline - wall_.now();
    if (left <= pc::WallClock::Duration::zero()) return Wait::timed_out;
    const pc::WallClock::Duration slice = std::max<pc::WallClock::Duration>(lost_check, 2 * held);
    wall_.wait_for_change(pulls_, seen, std::min(left, slice));
  }
  return Wait::took;
}

double SoundOutput::lost_seconds() const {
  return static_cast<double>(lost_frames_.load(std::memory_order_relaxed)) / rate_hz();
}

double SoundOutput::stalled_seconds() const {
  return std::chrono::duration<double>(
             pc::WallClock::Duration(stalled_for_.load(std::memory_order_relaxed)))
      .count();
}

double SoundOutput::device_lost_seconds() const {
  auto lost = pc::WallClock::Duration(lost_for_.load(std::memory_order_relaxed));
  if (const std::int64_t since = lost_since_.load(std::memory_order_relaxed); since != not_lost)
    lost += wall_.now() - pc::WallClock::Duration(since);
  return std::chrono::duration<double>(lost).count();
}

bool SoundOutput::troubled() const {
  return underruns() > 0 || overruns() > 0 || lost_seconds() > 0 || losses() > 0;
}

void SoundOutput::observe_takes() {
  heard_.observe(taken_frames_.load(std::memory_order_relaxed), wall_.now());
}

double SoundOutput::unheard_seconds() const {
  if (device_ == nullptr) return 0;
  const std::uint64_t taken = taken_frames_.load(std::memory_order_acquire);
  const std::uint64_t played = heard_.played(taken, wall_.now());
  // What is rendered last follows what the device took, or, with the ring
  // dry, was its last take from the ring: the held level it took since
  // sounds after it.
  const std::size_t queued = ring_.size();
  const std::uint64_t end =
      queued > 0 ? taken + queued : ring_end_taken_.load(std::memory_order_relaxed);
  return static_cast<double>(pending_ + (end > played ? end - played : 0)) / rate_hz();
}

std::string SoundOutput::status_text() const {
  std::string text = "sound out " + std::to_string(rate_hz()) + " Hz";
  if (std::uint64_t n = underruns()) text += ", " + std::to_string(n) + " underruns";
  if (std::uint64_t n = overruns()) text += ", " + std::to_string(n) + " overruns";
  if (losses() > 0)
    text += std::string(device_lost() ? ", device lost for " : ", device was lost for ") +
            seconds_text(device_lost_seconds());
  if (lost_seconds() > 0)
    text += ", " + seconds_text(lost_seconds()) + " of sound lost: the device took nothing for " +
            seconds_text(stalled_seconds());
  return text;
}

}  // namespace host
