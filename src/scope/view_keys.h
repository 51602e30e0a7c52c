#pragma once

#include <cstdint>

#include "core/scope_view.h"
#include "pc/key.h"

namespace scope {

enum class AfterKey { redraw, leave };

// The view's eight extended keys scroll the window, zoom and move the
// cursors, each asking for a new pass; every other key leaves the view.
AfterKey apply_view_key(ScopeView& view, std::uint16_t& START_ADDR, pc::Key key);

}  // namespace scope
