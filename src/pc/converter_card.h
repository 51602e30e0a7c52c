#pragma once

#include <cstdint>

#include "pc/card_signals.h"
#include "pc/clock.h"
#include "pc/io_bus.h"

namespace pc {

// The analogue interface card: an A/D converter with two selectable
// channels, a D/A converter, and the faster AD573 path (fed by channel 1).
class ConverterCard : public PortDevice {
 public:
  static constexpr std::uint16_t channel_select_port = 0x304;
  static constexpr std::uint16_t ad_data_port = 0x30C;
  static constexpr std::uint16_t da_data_port = 0x310;
  static constexpr std::uint16_t ad573_control_port = 0x317;
  static constexpr std::uint16_t ad573_data_port = 0x31C;

  ConverterCard(const Clock& clock, AnalogInput& input, AnalogOutput& output);
  void attach_to(IoBus& bus);

  std::uint8_t read(std::uint16_t port) override;
  void write(std::uint16_t port, std::uint8_t value) override;

  // The A/D converter's latest result, as a level to show.
  std::uint8_t last_reading() const { return last_reading_; }

  // The selected channel's value from now on, when its signal can no
  // longer change.
  std::optional<std::uint8_t> held_input() const {
    return input_.held_from(channel_, clock_.now());
  }

  // The clock tick: a streaming output renders up to now, and an input
  // that has ended is noticed, so that readings need not ask it again.
  void tick() {
    input_.advance_to(clock_.now());
    output_.advance_to(clock_.now());
    held_ = input_.held_from(channel_, clock_.now());
  }
  // A device behind either side sets the pace of realtime.
  bool device_paces() const { return output_.paces() || input_.paces(); }
  bool device_stalled() const { return output_.stalled(); }

 private:
  const Clock& clock_;
  AnalogInput& input_;
  AnalogOutput& output_;
  InputChannel channel_ = InputChannel::one;
  std::optional<std::uint8_t> held_;  // the selected channel's value for good, once it has one
  std::uint8_t last_reading_ = 128;
  std::uint8_t ad573_control_ = 0;
  Cycles ad573_ready_at_ = 0;
  std::uint8_t ad573_result_ = 0;
  std::uint8_t ad573_converting_ = 0;
  bool ad573_busy_ = false;
};

}  // namespace pc
