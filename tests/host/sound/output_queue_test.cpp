/*
 * Checks the rules of a sound output's queue as a pure state machine: a state and one event go
 * into host::step, and the next state comes out with an action and flags for what is to be
 * counted. No device, ring or clock takes part, so a row in the table stands for a moment that
 * would otherwise need careful timing to reach. The rows are independent, each starting from a
 * state named above the table. A second test asks of single states whether the device sets the
 * pace.
 */
#include "host/sound/output_queue.h"

#include <gtest/gtest.h>

namespace host {
// For the table's failures.
void PrintTo(const QueueStep& s, std::ostream* out) {
  // Two values print as "lost": the first is the state the queue is left in, the second reports a
  // new loss in this step. A failed retry has the first set and the second clear.
  const QueueState& n = s.next;
  *out << "{device " << static_cast<int>(n.device) << ", stalled " << n.stalled << ", resting "
       << n.resting << ", behind " << n.behind << ", counted " << n.stall_counted << ", lost "
       << n.lost << "; action " << static_cast<int>(s.action) << ", underrun " << s.underrun
       << ", overrun " << s.overrun << ", lost " << s.lost << ", sound lost " << s.sound_lost
       << "}";
}
}  // namespace host

namespace {

using host::DeviceState;
using host::QueueAction;
using host::QueueEvent;
using host::QueueState;
using host::QueueStep;

// {device, stalled, resting, behind, stall_counted, lost}
constexpr QueueState closed{};
// The count mark outlives the device: a change from here opens it and leads to open_counted, not
// to open.
constexpr QueueState closed_counted{DeviceState::closed, false, false, false, true};
// Opened but not yet started: frames are queued, and a full ring or enough queued frames moves it
// to playing.
constexpr QueueState open{DeviceState::open};
constexpr QueueState open_counted{DeviceState::open, false, false, false, true};
constexpr QueueState playing{DeviceState::playing};
// A stall by itself counts nothing. The first change during it reports the overrun and leads to
// stalled_counted, where further changes report none.
constexpr QueueState stalled{DeviceState::playing, true};
constexpr QueueState stalled_counted{DeviceState::playing, true, false, false, true};
constexpr QueueState resting{DeviceState::playing, false, true};
// The underrun for this fall has been reported already; caught_up clears the mark, so that a later
// fall is reported again.
constexpr QueueState behind{DeviceState::playing, false, false, true};
constexpr QueueState behind_in_stall{DeviceState::playing, true, false, true, true};
// Differs from closed only in the last flag, yet a change opens closed and leaves this one shut;
// it takes retry_due to open it.
constexpr QueueState lost{DeviceState::closed, false, false, false, false, true};
// The loss mark stays set while the device is tried, so open_failed goes back to lost without a
// second loss, and only reopened clears it to open.
constexpr QueueState retrying{DeviceState::open, false, false, false, false, true};

// The expected step is compared whole, so a row also fails on a flag or action it did not ask for.
struct QueueCase {
  const char* name;
  QueueState before;
  QueueEvent event;
  QueueStep then;
};

// Names for the positional flags of QueueStep, in the order underrun, overrun, lost, sound_lost.
// none is a plain false and fits any of the four places, so a flag put in the wrong place still
// compiles.
constexpr bool underrun = true, overrun = true, none = false;
// a_loss is the flag of a step; the name lost is already taken by the state above.
constexpr bool a_loss = true, sound_lost = true;

// A row that gives only a state leaves the action and flags at their defaults. Rows can be
// followed as a chain: playing with wait_timed_out gives stalled, a change there gives
// stalled_counted and one overrun, and took gives playing with both marks cleared, so the next
// stall can count again.
const QueueCase cases[] = {
    // Changes of the output.
    {"a change opens a closed device", closed, QueueEvent::change, {open, QueueAction::open}},
    {"a late change too: all before it is past",
     closed,
     QueueEvent::late_change,
     {open, QueueAction::open}},
    {"a failed open stays counted through the next try",
     closed_counted,
     QueueEvent::change,
     {open_counted, QueueAction::open}},
    {"a change ends a rest", resting, QueueEvent::change, {playing}},
    {"a change in time costs nothing", playing, QueueEvent::change, {playing}},
    {"a late change is an underrun",
     playing,
     QueueEvent::late_change,
     {behind, QueueAction::none, underrun}},
    {"one underrun a fall behind", behind, QueueEvent::late_change, {behind}},
    {"a change in a stall is an overrun",
     stalled,
     QueueEvent::change,
     {stalled_counted, QueueAction::none, none, overrun}},
    {"one overrun a stall", stalled_counted, QueueEvent::change, {stalled_counted}},
    {"a late change in a stall is both",
     stalled,
     QueueEvent::late_change,
     {behind_in_stall, QueueAction::none, underrun, overrun}},
    {"a tone the device has played past is an underrun",
     playing,
     QueueEvent::sound_dropped,
     {behind, QueueAction::none, underrun}},
    {"once", behind, QueueEvent::sound_dropped, {behind}},
    {"caught up, the next fall counts again", behind, QueueEvent::caught_up, {playing}},
    // Opening.
    {"a device that will not open is lost",
     open,
     QueueEvent::open_failed,
     {lost, QueueAction::none, none, none, a_loss}},
    {"a failed retry is the same loss", retrying, QueueEvent::open_failed, {lost}},
    // A device that goes away.
    {"a lost device is closed",
     playing,
     QueueEvent::device_lost,
     {lost, QueueAction::close, none, none, a_loss}},
    {"a stalled one too",
     stalled_counted,
     QueueEvent::device_lost,
     {lost, QueueAction::close, none, none, a_loss}},
    {"a closed device is not lost", closed, QueueEvent::device_lost, {closed}},
    {"a change does not open a lost device", lost, QueueEvent::change, {lost}},
    {"a retry does", lost, QueueEvent::retry_due, {retrying, QueueAction::open}},
    {"no retry for a device that plays", playing, QueueEvent::retry_due, {playing}},
    {"opened again, it is found", retrying, QueueEvent::reopened, {open}},
    {"a lost device drops what is rendered, none of it heard anyway",
     lost,
     QueueEvent::frames_due,
     {lost, QueueAction::drop}},
    {"a faded level leaves it lost", lost, QueueEvent::faded, {lost}},
    // What the device did.
    {"a dry ring with sound due: playing on", stalled_counted, QueueEvent::ran_dry, {playing}},
    {"a dry ring with the level held: at rest", playing, QueueEvent::ran_dry_at_rest, {resting}},
    {"a take ends a stall", stalled_counted, QueueEvent::took, {playing}},
    {"no take within the limit is a stall", playing, QueueEvent::wait_timed_out, {stalled}},
    // Frames rendered.
    {"queued while there is room", playing, QueueEvent::frames_due, {playing, QueueAction::queue}},
    {"queued before the start too", open, QueueEvent::frames_due, {open, QueueAction::queue}},
    {"dropped in a stall: sound lost",
     stalled,
     QueueEvent::frames_due,
     {stalled, QueueAction::drop, none, none, none, sound_lost}},
    {"dropped with the device closed", closed, QueueEvent::frames_due, {closed, QueueAction::drop}},
    {"a full ring starts an open device",
     open,
     QueueEvent::ring_full,
     {playing, QueueAction::start}},
    {"a full ring waits for a playing one",
     playing,
     QueueEvent::ring_full,
     {playing, QueueAction::wait}},
    {"a full ring in a stall drops",
     stalled,
     QueueEvent::ring_full,
     {stalled, QueueAction::drop, none, none, none, sound_lost}},
    {"a full ring with the device closed drops",
     closed,
     QueueEvent::ring_full,
     {closed, QueueAction::drop}},
    {"a period queued starts an open device",
     open,
     QueueEvent::enough_queued,
     {playing, QueueAction::start}},
    {"once", playing, QueueEvent::enough_queued, {playing}},
    {"not a closed one", closed, QueueEvent::enough_queued, {closed}},
    // The run's end and rest.
    {"the end waits for the device to take the rest",
     playing,
     QueueEvent::drain,
     {playing, QueueAction::wait}},
    {"not for a stalled device", stalled, QueueEvent::drain, {stalled}},
    {"not for one never started", open, QueueEvent::drain, {open}},
    {"a faded level closes the device", resting, QueueEvent::faded, {closed, QueueAction::close}},
    {"a stalled one too, keeping what was counted",
     behind_in_stall,
     QueueEvent::faded,
     {{DeviceState::closed, false, false, true, true}, QueueAction::close}},
    {"a closed device stays closed", closed, QueueEvent::faded, {closed}},
};

TEST(OutputQueue, EachEventMovesTheQueueAsItsRuleSays) {
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT rather than ASSERT lets the loop go on, so one run shows each failing row under its
    // name.
    EXPECT_EQ(host::step(c.before, c.event), c.then);
  }
}

// Realtime follows the device only while it takes frames of sound.
TEST(OutputQueue, TheDevicePacesWhileOpenUnlessStalledOrResting) {
  // behind still paces, since being late does not stop the device from taking frames, and so does
  // open, before the start. This list hides the table of the same name.
  const std::pair<QueueState, bool> cases[] = {
      {closed, false},  {open, true},     {playing, true},
      {stalled, false}, {resting, false}, {behind, true},
  };
  // The local paces is the expected value, hence the qualified call. The state is wrapped in a
  // QueueStep to reach the printer above; the action and step flags in that message are defaults,
  // not results.
  for (const auto& [state, paces] : cases)
    EXPECT_EQ(host::paces(state), paces) << testing::PrintToString(QueueStep{state});
}

}  // namespace
