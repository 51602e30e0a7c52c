/*
 * Wires the processor, memory, ports and devices to one clock. Port and memory accesses advance
 * that clock before they touch anything, and its tick brings video, card, speaker and activity up
 * to date. Keys enter the BIOS buffer only at the points that call service_keyboard(), so the
 * order of those calls against flag and mask changes decides when a key is seen.
 */
#include "pc/pc.h"

#include "pc/machine_stop.h"
#include "pc/silent_signals.h"

namespace pc {

namespace {
constexpr std::uint32_t bda_start = 0x400, bda_end = 0x500;
constexpr std::uint32_t video_start = 0xB8000, video_end = 0xC0000;

// Stateless stand-ins for a part no host backs.
AnalogInput& or_silence(AnalogInput* input) {
  static SilentInput silence;
  return input != nullptr ? *input : silence;
}

AnalogOutput& or_nowhere(AnalogOutput* output) {
  static NoOutput nowhere;
  return output != nullptr ? *output : nowhere;
}

DiskFiles& or_no_disk(DiskFiles* files) {
  static NoDisk none;
  return files != nullptr ? *files : none;
}

// Addresses wrap at 1 MB: FFFF:0010 adds up to 0x100000 and becomes 0.
std::uint32_t physical(std::uint16_t segment, std::uint16_t offset) {
  return (static_cast<std::uint32_t>(segment) * 16 + offset) & 0xFFFFF;
}
}  // namespace

Pc::Pc(const PcConfig& config, const Hosts& hosts)
    : clock(config.clock_hz, config.speed, config.breaks, hosts.wall, config.stops),
      speaker(clock),
      keyboard(bda, clock),
      video(bda, clock),
      card(clock, or_silence(hosts.input), or_nowhere(hosts.output)),
      bios(*this),
      dos(*this, or_no_disk(hosts.files)) {
  pic.attach_to(bus);
  speaker.attach_to(bus);
  card.attach_to(bus);
  speaker.set_sink(hosts.speaker);
  keyboard.set_source(hosts.keys);
  video.set_sink(hosts.screen);
  activity.set_watcher(hosts.activity);
  // The callbacks hold this object's address, which stays valid because Pc can be neither copied
  // nor moved.
  clock.set_tick([this] {
    video.tick();
    card.tick();
    speaker.tick();
    activity.tick(clock.now());
  });
  clock.set_device_pace([this] { return card.device_paces(); },
                        [this] { return card.device_stalled(); });
}

void Pc::cli() {
  clock.advance(timing::flag_change);
  // Keys that arrived while interrupts were still enabled get in before the flag closes.
  service_keyboard();
  interrupt_flag_ = false;
}

void Pc::sti() {
  clock.advance(timing::flag_change);
  // Set first, so that keys held back while interrupts were disabled enter the buffer at once.
  interrupt_flag_ = true;
  service_keyboard();
}

void Pc::wait_forever() {
  if (clock.speed() == Speed::max) throw MachineStop{StopReason::input_ended};
  const Cycles slice = clock.cycles_at(0.010);
  // Only an exception leaves this loop; the slices let keys keep arriving meanwhile.
  for (;;) {
    clock.run_on_to(clock.now() + slice);
    service_keyboard();
  }
}

std::uint8_t Pc::in(std::uint16_t port) {
  clock.advance(timing::port_access);
  return bus.in(port);
}

void Pc::out(std::uint16_t port, std::uint8_t value) {
  clock.advance(timing::port_access);
  // A mask write services the keyboard twice: under the old mask for keys already due, then under
  // the new one for keys it lets through.
  bool mask_change = port == InterruptController::mask_port;
  if (mask_change) service_keyboard();
  bus.out(port, value);
  if (mask_change) service_keyboard();
}

std::uint8_t Pc::read_byte(std::uint16_t segment, std::uint16_t offset) {
  clock.advance(timing::memory_access);
  std::uint32_t address = physical(segment, offset);
  if (address >= bda_start && address < bda_end) {
    // A program watching the buffer's head and tail directly must find newly arrived keys there.
    service_keyboard();
    return bda.byte(static_cast<std::uint16_t>(address - bda_start));
  }
  if (address >= video_start && address < video_end) return video.peek(address - video_start);
  return 0xFF;
}

void Pc::write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  clock.advance(timing::memory_access);
  std::uint32_t address = physical(segment, offset);
  if (address >= bda_start && address < bda_end)
    bda.set_byte(static_cast<std::uint16_t>(address - bda_start), value);
  else if (address >= video_start && address < video_end)
    video.poke(address - video_start, value);
}

}  // namespace pc
