#include "sampling/replay.h"

#include "console/console.h"
#include "console/key_waiting.h"
#include "core/status_fields.h"
#include "sampling/messages.h"
#include "sampling/replay_keys.h"
#include "sampling/sample_periods.h"
#include "scope/scope.h"

namespace sampling {

using pc::InterruptController;

namespace {
// Only the keyboard may interrupt the replay.
constexpr std::uint8_t keyboard_only = 0xFD;

void show_replay_keys(core::Program& p) {
  console::CLR_SCRN(p.pc);
  console::LOCATE(p.pc, 0x0000);
  console::print(p.pc, MSG23);
}

// The samples of a pass still to come, at the pace RATE now sets.
pc::Activity playing(core::Program& p, std::uint32_t samples) {
  return {pc::Activity::Kind::playing, p.pc.clock.now(), replay_period(p.state.RATE), samples,
          true};
}

// Passes over the window, one after another with no pause. A pass takes
// the window as it stands at its start, so a key never changes the pass
// under way; RATE is read for every sample.
void KEEP_GOING(core::Program& p) {
  core::SharedState& s = p.state;
  const std::uint16_t step = s.step();
  for (;;) {
    std::uint16_t address = s.START_ADDR;
    std::uint16_t count = s.window_length();
    const pc::AnnouncedActivity announced(p.pc.activity, playing(p, pc::full_count(count)));
    do {
      std::uint8_t sample = s.BUFFER[address];
      address = static_cast<std::uint16_t>(address + step);
      p.pc.clock.advance(pc::timing::sample_loop);
      p.pc.out(pc::ConverterCard::da_data_port, sample);
      p.pc.clock.advance(replay_wait_cycles(s.RATE));
      if (console::key_waiting_direct(p.pc)) {
        // An extended key is taken whole: its scan code would otherwise
        // wait in DOS and answer the next command's prompt.
        const std::uint8_t key = console::read_whole_key(p.pc);
        switch (apply_replay_key(s, key)) {
          case ReplayKey::leave:
            return;
          case ReplayKey::view:
            p.pc.activity.end();  // nothing plays while the view is open
            scope::SCOPE(p);
            show_replay_keys(p);
            break;
          case ReplayKey::adjusted:
            break;
        }
        core::PRINT_SIZE(p);
        if (const auto left = static_cast<std::uint16_t>(count - 1); left != 0)
          p.pc.activity.announce(playing(p, left));
      }
    } while (--count != 0);
  }
}
}  // namespace

void DUMP_CONT(core::Program& p) {
  show_replay_keys(p);
  core::PRINT_SIZE(p);
  // The mask in force on entry comes back on exit, not a fixed one, so that
  // no device that had its line open is cut off afterwards.
  const std::uint8_t entry_mask = p.pc.in(InterruptController::mask_port);
  p.pc.out(InterruptController::mask_port, keyboard_only);
  KEEP_GOING(p);
  p.pc.out(InterruptController::mask_port, entry_mask);
}

}  // namespace sampling
