#pragma once

#include "core/program.h"

namespace scope {

// One picture of the segment window on a cleared 640x200 screen: the trace,
// then the grid, the cursor lines, the scale digits, the labels and the
// readouts. A key waiting between two segments of the trace ends the pass
// at once, trace only, and leaves the key in the buffer; returns whether
// the pass was complete.
[[nodiscard]] bool draw_pass(core::Program& p);

}  // namespace scope
