#pragma once

#include <cstdint>

#include "pc/io_bus.h"

namespace pc {

// The 8259's interrupt mask register; a set bit holds its line off.
class InterruptController : public PortDevice {
 public:
  static constexpr std::uint16_t mask_port = 0x21;
  static constexpr std::uint8_t keyboard_line = 1;
  // DOS leaves the timer, keyboard and diskette lines open.
  static constexpr std::uint8_t boot_mask = 0xBC;

  void attach_to(IoBus& bus) { bus.attach(mask_port, *this); }
  std::uint8_t read(std::uint16_t) override { return mask_; }
  void write(std::uint16_t, std::uint8_t value) override { mask_ = value; }

  std::uint8_t mask() const { return mask_; }
  bool line_open(std::uint8_t line) const { return (mask_ & (1u << line)) == 0; }

 private:
  std::uint8_t mask_ = boot_mask;
};

}  // namespace pc
