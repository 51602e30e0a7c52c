#include "host/sound/output_queue.h"

namespace host {

namespace {
// A change that cannot reach the device: once a stall, however many come.
void lose_to_stall(QueueStep& s) {
  if (s.next.stall_counted) return;
  s.next.stall_counted = true;
  s.overrun = true;
}

void lose_to_the_past(QueueStep& s) {
  if (s.next.behind) return;
  s.next.behind = true;
  s.underrun = true;
}

bool closed(const QueueState& state) {
  return state.device == DeviceState::closed;
}

// Closed until a retry, counted once however many opens fail meanwhile.
void lose_device(QueueStep& s) {
  s.lost = !s.next.lost;
  s.next = {DeviceState::closed, false, false, s.next.behind, false, true};
}
}  // namespace

QueueStep step(const QueueState& state, QueueEvent event) {
  QueueStep s{state};
  QueueState& n = s.next;
  switch (event) {
    case QueueEvent::change:
    case QueueEvent::late_change:
      n.resting = false;
      if (closed(state) && state.lost) break;  // lost until a retry finds it
      if (closed(state)) {
        // Everything up to now is past; the device starts with the change.
        // A failed open is counted once until a device takes frames again.
        n = {DeviceState::open, false, false, false, state.stall_counted};
        s.action = QueueAction::open;
        break;
      }
      if (event == QueueEvent::late_change) lose_to_the_past(s);
      if (state.stalled) lose_to_stall(s);
      break;
    case QueueEvent::sound_dropped:
      lose_to_the_past(s);
      break;
    case QueueEvent::caught_up:
      n.behind = false;
      break;
    case QueueEvent::open_failed:
      lose_device(s);
      break;
    case QueueEvent::device_lost:
      if (closed(state)) break;
      lose_device(s);
      s.action = QueueAction::close;
      break;
    case QueueEvent::retry_due:
      if (closed(state) && state.lost) {
        n.device = DeviceState::open;
        s.action = QueueAction::open;
      }
      break;
    case QueueEvent::reopened:
      n.lost = false;
      break;
    case QueueEvent::ran_dry_at_rest:
      // The device plays all there is to render from its dry ring, so the
      // output rests until the next change.
      n.resting = true;
      [[fallthrough]];
    case QueueEvent::ran_dry:
    case QueueEvent::took:
      n.stalled = n.stall_counted = false;  // it takes frames again
      break;
    case QueueEvent::wait_timed_out:
      n.stalled = true;
      break;
    case QueueEvent::frames_due:
      s.action = closed(state) || state.stalled ? QueueAction::drop : QueueAction::queue;
      s.sound_lost = state.stalled;
      break;
    case QueueEvent::ring_full:
      if (closed(state) || state.stalled) {
        s.action = QueueAction::drop;
        s.sound_lost = state.stalled;
      } else if (state.device == DeviceState::open) {
        n.device = DeviceState::playing;
        s.action = QueueAction::start;
      } else {
        s.action = QueueAction::wait;
      }
      break;
    case QueueEvent::enough_queued:
      if (state.device == DeviceState::open) {
        // Started with a period queued, the device's first take carries
        // sound already: a sound server slow to ask for more still plays it.
        n.device = DeviceState::playing;
        s.action = QueueAction::start;
      }
      break;
    case QueueEvent::drain:
      if (state.device == DeviceState::playing && !state.stalled) s.action = QueueAction::wait;
      break;
    case QueueEvent::faded:
      if (!closed(state)) {
        n = {DeviceState::closed, false, false, state.behind, state.stall_counted, state.lost};
        s.action = QueueAction::close;
      }
      break;
  }
  return s;
}

}  // namespace host
