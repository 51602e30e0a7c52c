#include "host/streams/split_output.h"

#include <algorithm>

#include "pc/machine_stop.h"

namespace host {

namespace {
// A tenth of a second of emulated time: a few milliseconds of work at most
// for any output, so a break is seen at once.
constexpr double slice_seconds = 0.1;
}  // namespace

SplitOutput::SplitOutput(double clock_hz, const pc::BreakRequest* breaks)
    : slice_cycles_(std::max<pc::Cycles>(1, static_cast<pc::Cycles>(clock_hz * slice_seconds))),
      breaks_(breaks) {}

// Each output renders up to a write itself: only the whole slices of a
// long stretch before it are rendered here, so that a sample loop's
// writes cost no advance of their own.
void SplitOutput::write(std::uint8_t value, pc::Cycles at) {
  render_slices_before(at);
  for (pc::AnalogOutput* o : outputs_) o->write(value, at);
  stop_if_asked();
}

void SplitOutput::finish(pc::Cycles at) {
  render_to(at);
  for (pc::AnalogOutput* o : outputs_) o->finish(at);
  stop_if_asked();
}

void SplitOutput::close_files() {
  for (FileOutput* f : files_) f->close();
}

std::vector<std::string> SplitOutput::errors() const {
  std::vector<std::string> errors;
  for (const FileOutput* f : files_)
    if (!f->error().empty()) errors.push_back(f->error());
  return errors;
}

void SplitOutput::render_to(pc::Cycles at) {
  render_slices_before(at);
  if (rendered_to_ < at) advance_all_to(at);
}

void SplitOutput::render_slices_before(pc::Cycles at) {
  while (rendered_to_ + slice_cycles_ < at) advance_all_to(rendered_to_ + slice_cycles_);
}

void SplitOutput::advance_all_to(pc::Cycles at) {
  rendered_to_ = at;
  for (pc::AnalogOutput* o : outputs_) o->advance_to(at);
  stop_if_asked();
}

void SplitOutput::stop_if_asked() const {
  if (breaks_ != nullptr) breaks_->stop_if_requested();
  for (const FileOutput* f : files_)
    if (!f->error().empty()) throw pc::MachineStop{pc::StopReason::output_failed};
}

}  // namespace host
