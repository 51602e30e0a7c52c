#pragma once

#include <deque>
#include <optional>

#include "pc/bios_data_area.h"
#include "pc/key_source.h"

namespace pc {

// The keyboard controller and the BIOS keyboard buffer. Keys from the host
// wait in the controller and enter the buffer (16 slots, 15 usable) only
// when the keyboard interrupt could be taken; none is ever dropped.
class Keyboard {
 public:
  Keyboard(BiosDataArea& bda, Clock& clock) : bda_(bda), clock_(clock) {}

  void set_source(KeySource* source) { source_ = source; }
  // A key arrives at the controller now.
  void press(Key key) { controller_.push_back(key); }

  // The keyboard interrupt's work: gather arrived keys and, when the line
  // can interrupt, move as many as fit into the BIOS buffer.
  void service(bool interrupt_open);

  bool buffer_empty() const;
  std::optional<Key> peek() const;
  Key take();
  // Block until the controller holds a key (the program is waiting).
  void wait_for_arrival();

  std::size_t waiting_in_controller() const { return controller_.size(); }

 private:
  std::uint16_t next_slot(std::uint16_t offset) const;

  BiosDataArea& bda_;
  Clock& clock_;
  KeySource* source_ = nullptr;
  std::deque<Key> controller_;
};

}  // namespace pc
