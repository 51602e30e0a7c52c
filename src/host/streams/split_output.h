#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "pc/card_signals.h"
#include "pc/machine_stop.h"
#include "pc/timing.h"

namespace host {

// An output into a file, whose writes can fail (a full disk).
class FileOutput : public pc::AnalogOutput {
 public:
  // Empty while every write succeeded; else what went wrong.
  virtual const std::string& error() const = 0;
  // Writes out what it holds and closes the file, also after a break
  // has cut the rendering short; later calls do nothing.
  virtual void close() = 0;
};

// Sends the D/A output to several places. A long stretch of emulated time
// is rendered in slices, and between slices a break or a failed file write
// stops the program at once (pc::MachineStop), not after the stretch.
class SplitOutput : public pc::AnalogOutput {
 public:
  // `breaks`, when given, is where a break is asked for, to stop.
  explicit SplitOutput(double clock_hz = pc::timing::default_clock_hz,
                       const pc::BreakRequest* breaks = nullptr);

  void add(pc::AnalogOutput& output) { outputs_.push_back(&output); }
  void add(FileOutput& output) {
    outputs_.push_back(&output);
    files_.push_back(&output);
  }
  void write(std::uint8_t value, pc::Cycles at) override;
  void advance_to(pc::Cycles now) override { render_to(now); }
  void finish(pc::Cycles at) override;
  bool paces() const override {
    return std::ranges::any_of(outputs_, [](const pc::AnalogOutput* o) { return o->paces(); });
  }
  bool stalled() const override {
    return std::ranges::any_of(outputs_, [](const pc::AnalogOutput* o) { return o->stalled(); });
  }

  // Closes every file output, whatever stopped the rendering.
  void close_files();
  // Each file output's error, for the messages at exit.
  std::vector<std::string> errors() const;

 private:
  void render_to(pc::Cycles at);
  void render_slices_before(pc::Cycles at);
  void advance_all_to(pc::Cycles at);
  void stop_if_asked() const;

  std::vector<pc::AnalogOutput*> outputs_;
  std::vector<FileOutput*> files_;
  pc::Cycles slice_cycles_;
  const pc::BreakRequest* breaks_;
  pc::Cycles rendered_to_ = 0;
};

}  // namespace host
