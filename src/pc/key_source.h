#pragma once

#include <optional>

#include "pc/clock.h"
#include "pc/key.h"

namespace pc {

// Where keys come from: the terminal, or a key script. Called on the
// program's thread; a terminal source is fed from its own input thread.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key that has arrived by cycle `now`, if any; never blocks.
  virtual std::optional<Key> poll(Cycles now) = 0;
  // The program has taken a key out of the BIOS keyboard buffer.
  virtual void key_taken(Cycles now) { (void)now; }
  // The program waits for a key and none has arrived: block until one may
  // have, moving `clock` up by the time that passed. Throws MachineStop
  // when no key will ever come.
  virtual void wait(Clock& clock) = 0;
};

}  // namespace pc
