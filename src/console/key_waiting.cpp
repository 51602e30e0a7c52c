/*
 * Compares the low bytes of the buffer's two pointers, equal meaning empty, and returns with
 * interrupts enabled.
 */
#include "console/key_waiting.h"

namespace console {

bool key_waiting_direct(pc::Pc& pc) {
  using pc::BiosDataArea;
  pc.cli();
  std::uint8_t head = pc.read_byte(BiosDataArea::segment, BiosDataArea::BUFFER_HEAD);
  std::uint8_t tail = pc.read_byte(BiosDataArea::segment, BiosDataArea::BUFFER_TAIL);
  pc.sti();
  return head != tail;
}

}  // namespace console
