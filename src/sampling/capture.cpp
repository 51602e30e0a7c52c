/*
 * Samples the A/D data port into the buffer; the caller selects the channel first.
 */
#include "sampling/capture.h"

#include "sampling/delay.h"
#include "sampling/sample_periods.h"

namespace sampling {

void capture_samples(core::Program& p) {
  capture_walk(p, read_period(p.state.RATE), [&p] {
    DELAY(p);
    return p.pc.in(pc::ConverterCard::ad_data_port);
  });
}

}  // namespace sampling
