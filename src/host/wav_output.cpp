/*
 * Turns timed converter writes into evenly spaced WAV frames. A write first renders the old value
 * up to its own cycle and only then replaces it; a time earlier than what is rendered adds no
 * frames. Frames gather in pending_ and reach the file in blocks, and finish renders the last
 * value's stretch before flushing.
 */
#include "host/wav_output.h"

#include <cmath>
#include <stdexcept>

namespace host {

namespace {
constexpr std::size_t block_frames = 8192;
}  // namespace

WavOutput::WavOutput(const std::string& path, int rate_hz, double clock_hz)
    : path_(path), file_(nullptr, sf_close), frames_per_cycle_(rate_hz / clock_hz) {
  SF_INFO info{};
  info.samplerate = rate_hz;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  file_.reset(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file_) throw std::runtime_error("cannot create " + path + ": " + sf_strerror(nullptr));
  sf_command(file_.get(), SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  pending_.reserve(block_frames);
}

WavOutput::~WavOutput() {
  flush();
}

void WavOutput::write(std::uint8_t value, pc::Cycles at) {
  render_until(at);
  held_ = value;
}

void WavOutput::finish(pc::Cycles at) {
  render_until(at);
  flush();
}

void WavOutput::render_until(pc::Cycles at) {
  // Frame k samples the converter at k / rate: every frame before `at` holds the old value.
  auto frames = static_cast<std::uint64_t>(std::ceil(static_cast<double>(at) * frames_per_cycle_));
  // At 8000 Hz and a 4 MHz clock, cycle 1250 gives 2.5, rounded up to 3: frames 0, 1 and 2, at
  // cycles 0, 500 and 1000. Counting from cycle 0 keeps rounding from adding up.
  while (frames_rendered_ < frames) {
    pending_.push_back(held_);
    ++frames_rendered_;
    if (pending_.size() == block_frames) flush();
  }
}

void WavOutput::flush() {
  if (pending_.empty() || !file_) return;
  auto wanted = static_cast<sf_count_t>(pending_.size());
  // The first error is kept, and a failed block is dropped like a written one, so pending_ cannot
  // grow.
  if (sf_write_raw(file_.get(), pending_.data(), wanted) != wanted && error_.empty())
    error_ = "cannot write " + path_ + ": " + sf_strerror(file_.get());
  pending_.clear();
}

}  // namespace host
