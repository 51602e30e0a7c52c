#pragma once

#include "pc/card_signals.h"

namespace pc {

// No signal at the inputs: the converter reads the middle of its scale.
class SilentInput : public AnalogInput {
 public:
  std::uint8_t sample(InputChannel, Cycles) override { return 128; }
  std::optional<std::uint8_t> held_from(InputChannel, Cycles) const override { return 128; }
};

// The D/A output goes nowhere.
class NoOutput : public AnalogOutput {
 public:
  void write(std::uint8_t, Cycles) override {}
};

}  // namespace pc
