#pragma once

#include <cstdint>
#include <optional>

#include "pc/cycles.h"

namespace pc {

enum class InputChannel { one, two };

// The analogue signal at the card's inputs, as a host provides it.
// Called on the program's thread only.
class AnalogInput {
 public:
  virtual ~AnalogInput() = default;
  // The 8-bit value the converter sees on `channel` at cycle `at`.
  // Successive calls come with non-decreasing `at`.
  virtual std::uint8_t sample(InputChannel channel, Cycles at) = 0;
  // The value `channel` keeps at every cycle from `at` on, when its signal
  // can no longer change (no signal, a file that has ended); a live input
  // has none.
  virtual std::optional<std::uint8_t> held_from(InputChannel channel, Cycles at) const {
    (void)channel;
    (void)at;
    return std::nullopt;
  }
  // Emulated time has reached `now` (about once a millisecond).
  virtual void advance_to(Cycles now) { (void)now; }
  // True while a device's capture is being read at its own pace, which
  // realtime then follows.
  virtual bool paces() const { return false; }
};

// Where the D/A converter's output goes. Called on the program's thread only.
class AnalogOutput {
 public:
  virtual ~AnalogOutput() = default;
  // The converter takes `value` at cycle `at` and holds it until the next write.
  virtual void write(std::uint8_t value, Cycles at) = 0;
  // Emulated time has reached `now` (about once a millisecond): a host that
  // streams the output renders the held value up to there.
  virtual void advance_to(Cycles now) { (void)now; }
  // The run ends at cycle `at`: render the held value up to there.
  virtual void finish(Cycles at) { (void)at; }
  // True while a device plays this output at its own pace, which realtime
  // then follows.
  virtual bool paces() const { return false; }
  // True once that device has taken nothing for so long that the wall
  // clock paces instead, from the time it was first waited for.
  virtual bool stalled() const { return false; }
};

}  // namespace pc
