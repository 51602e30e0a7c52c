#pragma once

namespace host {

// The sound output's decisions about its device's queue, as a function of
// (state, event) with no effects of its own: the output keeps the frame
// counts, tells what happened, and does what the step says.
enum class DeviceState { closed, open, playing };

struct QueueState {
  DeviceState device = DeviceState::closed;
  bool stalled = false;        // the device has stopped taking frames
  bool resting = false;        // held all along, the device plays the level from a dry ring
  bool behind = false;         // sound lost to the device's past, counted once
  bool stall_counted = false;  // a change lost to this stall (or closed device), counted
  bool lost = false;           // the device went away: opened again only when a retry is due
  bool operator==(const QueueState&) const = default;
};

enum class QueueEvent {
  change,           // the output changes at a moment the device has yet to play
  late_change,      // ... at a moment the device has played already, at the held level
  sound_dropped,    // frames of a tone rendered for moments the device has played
  caught_up,        // rendering has reached the device's place again
  open_failed,      // the device would not open
  device_lost,      // the device went away (its sound server ended)
  retry_due,        // a second since the last try to open a lost device
  reopened,         // a lost device opened again
  ran_dry,          // the device played from an empty ring
  ran_dry_at_rest,  // ... with the level held since the last frame queued
  took,             // the device took frames since it stalled
  wait_timed_out,   // the device took nothing within the stall limit
  frames_due,       // frames rendered, and room in the ring for them
  ring_full,        // frames rendered, and the ring holds the whole queue
  enough_queued,    // a period queued (or the run's end with anything queued)
  drain,            // the run is over: the device should take what is queued
  faded,            // a tenth of a second with nothing changing: the level has faded
};

enum class QueueAction {
  none,
  open,   // open the device; its takes start from now
  start,  // let it take frames
  close,  // close it and empty the ring
  queue,  // push the frames
  drop,   // drop them: the device cannot take them in time
  wait,   // wait for the device's next take
};

struct QueueStep {
  QueueState next;
  QueueAction action = QueueAction::none;
  bool underrun = false;  // count one
  bool overrun = false;
  bool lost = false;        // the device is lost: count one loss
  bool sound_lost = false;  // the frames dropped are sound the device never played
  bool operator==(const QueueStep&) const = default;
};

QueueStep step(const QueueState& state, QueueEvent event);

// While this holds, the device's takes pace the emulated time; else the wall clock does.
inline bool paces(const QueueState& state) {
  return state.device != DeviceState::closed && !state.stalled && !state.resting;
}

}  // namespace host
