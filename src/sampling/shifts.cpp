#include "sampling/shifts.h"

#include <memory>

namespace sampling {

namespace {
// A block move of BUFSIZE - 0x100 samples (0 meaning 65,536) in ascending
// address order. Every sample comes from the buffer as it was before the
// move, so overlapping ranges, and a whole-buffer rotation, come out whole.
void move_block(core::Program& p, std::uint16_t from, std::uint16_t to) {
  core::SharedState& s = p.state;
  const auto before = std::make_unique<decltype(s.BUFFER)>(s.BUFFER);
  std::uint16_t count = static_cast<std::uint16_t>(s.BUFSIZE - 0x100);
  const pc::Cycles moved = pc::full_count(count);
  do {
    s.BUFFER[to] = (*before)[from];
    to = static_cast<std::uint16_t>(to + 1);
    from = static_cast<std::uint16_t>(from + 1);
  } while (--count != 0);
  p.pc.clock.advance(moved * pc::timing::block_move_byte);
}
}  // namespace

// The screen shows nothing of a shift: the status line tells it.
void R_SHIFT(core::Program& p) {
  move_block(p, 0x101, 0x000);
  p.pc.notes.tell("shifted the buffer's contents down 257 places");
}

void L_SHIFT(core::Program& p) {
  move_block(p, 0x000, 0x100);
  p.pc.notes.tell("shifted the buffer's contents up 256 places");
}

}  // namespace sampling
