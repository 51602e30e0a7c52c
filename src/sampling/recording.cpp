#include "sampling/recording.h"

#include "console/console.h"
#include "sampling/capture.h"
#include "sampling/messages.h"
#include "sampling/sample_periods.h"

namespace sampling {

using console::CLR_SCRN;
using console::LOCATE;
using console::print;
using pc::ConverterCard;

namespace {
// Shows the prompt and waits for any key, whose code is discarded.
void prompt_and_wait(core::Program& p, const char* prompt) {
  CLR_SCRN(p.pc);
  LOCATE(p.pc, 0x0000);
  print(p.pc, prompt);
  const pc::ScreenNote note(p.pc.notes, "any key records, Ctrl-C for the menu");
  console::read_whole_key(p.pc);
}

// The AD573 capture loop: no delay loop, so RATE plays no part.
void FAST_READ(core::Program& p) {
  capture_walk(p, fast_read_period, [&p] {
    p.pc.out(ConverterCard::ad573_control_port, 0x33);
    p.pc.out(ConverterCard::ad573_control_port, 0x13);
    p.pc.idle(27);
    return p.pc.in(ConverterCard::ad573_data_port);
  });
}
}  // namespace

void READ(core::Program& p) {
  prompt_and_wait(p, MSG1);
  LOCATE(p.pc, 0x0200);
  print(p.pc, MSG5);
  capture_block(p);
}

void capture_block(core::Program& p) {
  p.pc.out(ConverterCard::channel_select_port, static_cast<std::uint8_t>(p.state.AD_CHAN));
  capture_samples(p);
}

pc::Cycles capture_block_cycles(const core::SharedState& s) {
  return pc::full_count(s.BUFSIZE) * read_period(s.RATE);
}

void HIGH_SPEED(core::Program& p) {
  prompt_and_wait(p, MSG25);
  LOCATE(p.pc, 0x0300);
  print(p.pc, MSG5);
  FAST_READ(p);
}

}  // namespace sampling
