/*
 * Sorts replay keys, trying window adjustments first, so those claim a key before the view.
 */
#include "sampling/replay_keys.h"

namespace sampling {

ReplayKey apply_replay_key(core::SharedState& state, std::uint8_t key) {
  if (core::adjust_window(state, key)) return ReplayKey::adjusted;
  if (key == 's' || key == 'S') return ReplayKey::view;
  return ReplayKey::leave;
}

}  // namespace sampling
