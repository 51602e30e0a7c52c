#pragma once

#include <array>
#include <cstdint>

namespace pc {

// A device behind one or more I/O ports; it knows nothing of who calls it.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t read(std::uint16_t port) = 0;
  virtual void write(std::uint16_t port, std::uint8_t value) = 0;
};

// The PC's I/O space. Like the ISA bus, it decodes ten address bits; a port
// with no device reads 0xFF and ignores writes.
class IoBus {
 public:
  void attach(std::uint16_t port, PortDevice& device) { devices_[port & mask] = &device; }
  std::uint8_t in(std::uint16_t port) const {
    PortDevice* d = devices_[port & mask];
    return d != nullptr ? d->read(port) : 0xFF;
  }
  void out(std::uint16_t port, std::uint8_t value) const {
    if (PortDevice* d = devices_[port & mask]) d->write(port, value);
  }

 private:
  static constexpr std::uint16_t mask = 0x3FF;
  std::array<PortDevice*, mask + 1> devices_{};
};

}  // namespace pc
