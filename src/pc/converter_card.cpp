#include "pc/converter_card.h"

#include "pc/timing.h"

namespace pc {

namespace {
// Bit 6 of the channel-select byte routes channel 2 to the A/D converter
// (3 selects channel 1, 0x63 channel 2).
constexpr std::uint8_t channel_two_bit = 0x40;
// A conversion starts when the start bit falls (0x33, then 0x13).
constexpr std::uint8_t ad573_start_bit = 0x20;
// The AD573's conversion time, in the idle steps the program waits for it.
constexpr Cycles ad573_conversion = 27 * timing::idle_step;
}  // namespace

ConverterCard::ConverterCard(const Clock& clock, AnalogInput& input, AnalogOutput& output)
    : clock_(clock), input_(input), output_(output) {}

void ConverterCard::attach_to(IoBus& bus) {
  for (std::uint16_t port :
       {channel_select_port, ad_data_port, da_data_port, ad573_control_port, ad573_data_port})
    bus.attach(port, *this);
}

std::uint8_t ConverterCard::read(std::uint16_t port) {
  switch (port) {
    case ad_data_port:
      return last_reading_ = held_ ? *held_ : input_.sample(channel_, clock_.now());
    case ad573_data_port:
      // A read before the conversion is done gets the previous result.
      if (ad573_busy_ && clock_.now() >= ad573_ready_at_) {
        ad573_result_ = ad573_converting_;
        ad573_busy_ = false;
      }
      return last_reading_ = ad573_result_;
    default:
      return 0xFF;
  }
}

void ConverterCard::write(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case channel_select_port:
      channel_ = (value & channel_two_bit) != 0 ? InputChannel::two : InputChannel::one;
      held_ = input_.held_from(channel_, clock_.now());
      break;
    case da_data_port:
      output_.write(value, clock_.now());
      break;
    case ad573_control_port:
      if ((ad573_control_ & ad573_start_bit) != 0 && (value & ad573_start_bit) == 0) {
        ad573_converting_ = input_.sample(InputChannel::one, clock_.now());
        ad573_ready_at_ = clock_.now() + ad573_conversion;
        ad573_busy_ = true;
      }
      ad573_control_ = value;
      break;
    default:
      break;
  }
}

}  // namespace pc
