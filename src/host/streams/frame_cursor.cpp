#include "host/streams/frame_cursor.h"

namespace host {

void FrameCursor::move_to(pc::Cycles at) {
  // Mostly the next frame, stepped to; any other is sought.
  if (at >= next_first_) {
    first_ = next_first_;
    next_.step();
    next_first_ = next_.first_cycle();
  }
  if (at < first_ || at >= next_first_) {
    const std::uint64_t f = clock_.frame_at(at);
    first_ = pc::FrameClock::Walk(clock_, f).first_cycle();
    next_.seek(f + 1);
    next_first_ = next_.first_cycle();
  }
}

}  // namespace host
