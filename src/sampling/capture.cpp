#include "sampling/capture.h"

#include "sampling/delay.h"
#include "sampling/sample_periods.h"

namespace sampling {

void capture_samples(core::Program& p) {
  core::SharedState& s = p.state;
  const std::uint16_t step = s.step();
  std::uint16_t count = s.BUFSIZE;
  std::uint16_t address = 0;
  p.pc.cli();
  pc::AnnouncedActivity announced(p.pc.activity, {pc::Activity::Kind::recording, p.pc.clock.now(),
                                                  read_period(s.RATE), pc::full_count(count)});
  do {
    DELAY(p);
    s.BUFFER[address] = p.pc.in(pc::ConverterCard::ad_data_port);
    address = static_cast<std::uint16_t>(address + step);
    p.pc.clock.advance(pc::timing::sample_loop);
  } while (--count != 0);
  p.pc.sti();
}

}  // namespace sampling
