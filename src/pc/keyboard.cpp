/*
 * Moves keys from the host's source into the controller queue and from there into a ring of words
 * in the BIOS data area, which peek() and take() read. Head and tail live in that emulated memory,
 * so the program can see and change them too. Waiting fills only the queue; service() must run
 * before a waited key can be taken.
 */
#include "pc/keyboard.h"

#include "pc/machine_stop.h"
#include "pc/timing.h"

namespace pc {

void Keyboard::service(bool interrupt_open) {
  if (source_ != nullptr) {
    while (std::optional<Key> key = source_->poll(clock_.now())) controller_.push_back(*key);
  }
  if (!interrupt_open) return;
  while (!controller_.empty()) {
    std::uint16_t tail = bda_.word(BiosDataArea::BUFFER_TAIL);
    std::uint16_t next = next_slot(tail);
    // One slot stays free because head equal to tail already means empty.
    if (next == bda_.word(BiosDataArea::BUFFER_HEAD)) return;  // full: the key waits
    Key key = controller_.front();
    controller_.pop_front();
    // The scan code goes in the high byte: scan 0x1C with character 0x0D is stored as 0x1C0D.
    bda_.set_word(tail, static_cast<std::uint16_t>(key.scan << 8 | key.ch));
    bda_.set_word(BiosDataArea::BUFFER_TAIL, next);
  }
}

bool Keyboard::buffer_empty() const {
  return bda_.word(BiosDataArea::BUFFER_HEAD) == bda_.word(BiosDataArea::BUFFER_TAIL);
}

std::optional<Key> Keyboard::peek() const {
  if (buffer_empty()) return std::nullopt;
  std::uint16_t word = bda_.word(bda_.word(BiosDataArea::BUFFER_HEAD));
  return Key{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
}

Key Keyboard::take() {
  // The buffer must not be empty here, as peek() would then give nothing to dereference.
  Key key = *peek();
  std::uint16_t head = bda_.word(BiosDataArea::BUFFER_HEAD);
  bda_.set_word(BiosDataArea::BUFFER_HEAD, next_slot(head));
  if (source_ != nullptr) source_->key_taken(clock_.now());
  return key;
}

void Keyboard::wait_for_arrival() {
  // A key held in the controller by a masked line: time passes, as it would
  // on a PC that hangs there.
  if (!controller_.empty()) clock_.advance(timing::service_call);
  // A wait may end with no key arrived, so poll and wait again until one has.
  while (controller_.empty()) {
    if (source_ == nullptr) throw MachineStop{StopReason::keys_exhausted};
    clock_.before_blocking();
    source_->wait(clock_);
    while (std::optional<Key> key = source_->poll(clock_.now())) controller_.push_back(*key);
  }
}

std::uint16_t Keyboard::next_slot(std::uint16_t offset) const {
  offset = static_cast<std::uint16_t>(offset + 2);
  return offset == BiosDataArea::buffer_end ? BiosDataArea::buffer_start : offset;
}

}  // namespace pc
