#pragma once

#include <cstdint>

#include "core/shared_state.h"

namespace sampling {

enum class ReplayKey { adjusted, view, leave };

// A key read during the segment replay, by its first code from DOS: the
// window adjustments change the window or RATE, s or S asks for the view,
// and every other key (0, the start of an extended key, included) ends the
// replay, leaving everything as it was.
ReplayKey apply_replay_key(core::SharedState& state, std::uint8_t key);

}  // namespace sampling
