#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/card_signals.h"

namespace host {

// The D/A output rendered into an 8-bit unsigned mono WAV file at a fixed
// rate: between writes the converter's held value repeats. The header is
// brought up to date with every block, so the file is whole however the
// program ends.
class WavOutput : public pc::AnalogOutput {
 public:
  // Throws std::runtime_error when the file cannot be created.
  WavOutput(const std::string& path, int rate_hz, double clock_hz);
  ~WavOutput() override;

  void write(std::uint8_t value, pc::Cycles at) override;
  void finish(pc::Cycles at) override;

  // Empty while every write succeeded; else what went wrong (a full disk).
  const std::string& error() const { return error_; }

 private:
  void render_until(pc::Cycles at);
  void flush();

  std::string path_;
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file_;
  double frames_per_cycle_;
  std::uint64_t frames_rendered_ = 0;
  std::uint8_t held_ = 128;
  std::vector<std::uint8_t> pending_;
  std::string error_;
};

}  // namespace host
