#include "host/streams/wav_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/io/file_calls.h"
#include "host/streams/wav_header.h"

namespace host {

namespace {
constexpr std::size_t block_frames = 8192;
constexpr std::size_t header_bytes = wav_header_bytes;
constexpr std::uint64_t riff_overhead = wav_riff_overhead;  // the RIFF size less the data
}  // namespace

WavOutput::WavOutput(const std::string& path, int rate_hz, double clock_hz,
                     std::uint64_t riff_limit)
    : path_(path), clock_(rate_hz, clock_hz), riff_limit_(riff_limit) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  pending_.reserve(block_frames);
  write_header(riff_overhead);
  if (!error_.empty()) {
    file_calls().close(fd_);
    throw std::runtime_error(error_);
  }
}

WavOutput::~WavOutput() {
  close();
}

void WavOutput::write(std::uint8_t value, pc::Cycles at) {
  render_until(at);
  held_ = value;
}

void WavOutput::advance_to(pc::Cycles now) {
  render_until(now);
}

void WavOutput::finish(pc::Cycles at) {
  render_until(at);
  close();
}

// However the run ends, a break included, the file is left a whole WAV.
void WavOutput::close() {
  if (fd_ < 0) return;
  flush();
  finished_ = true;
  // A chunk of odd length is followed by a pad byte, counted in the RIFF size only.
  static constexpr std::uint8_t pad = 0;
  if (error_.empty() && data_bytes_ % 2 == 1) {
    if (Written w = write_at(&pad, 1, header_bytes + data_bytes_); w.error == 0)
      write_header(riff_overhead + data_bytes_ + 1);
    else
      fail(std::strerror(w.error));
  }
  if (file_calls().close(fd_) != 0) fail(std::strerror(errno));
  fd_ = -1;
}

void WavOutput::render_until(pc::Cycles at) {
  if (!error_.empty() || finished_) return;
  // Frame f samples the converter at f / rate: every frame before `at` holds the old value.
  const std::uint64_t frames = clock_.frames_before(at);
  while (frames_rendered_ < frames && error_.empty()) {
    auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(frames - frames_rendered_, block_frames - pending_.size()));
    pending_.insert(pending_.end(), count, held_);
    frames_rendered_ += count;
    if (pending_.size() == block_frames) flush();
  }
}

void WavOutput::flush() {
  if (pending_.empty() || !error_.empty()) return;
  // After a failed write too: the header then counts what did reach the file.
  append(pending_.data(), pending_.size());
  pending_.clear();
  write_header(riff_overhead + data_bytes_);
}

void WavOutput::append(const std::uint8_t* bytes, std::size_t count) {
  Written w = write_at(bytes, count, header_bytes + data_bytes_);
  data_bytes_ += w.bytes;
  if (w.error != 0) fail(std::strerror(w.error));
}

void WavOutput::write_header(std::uint64_t riff_bytes) {
  const std::array<std::uint8_t, header_bytes> h = wav_header(
      static_cast<std::uint32_t>(clock_.rate_hz()), data_bytes_, riff_bytes, riff_limit_);
  Written w = write_at(h.data(), h.size(), 0);
  if (w.error == 0) {
    counted_bytes_ = data_bytes_;
    return;
  }
  // The data goes back to what the header last counted, so the two agree.
  if (ftruncate(fd_, static_cast<off_t>(header_bytes + counted_bytes_)) == 0)
    data_bytes_ = counted_bytes_;
  fail(std::strerror(w.error));
}

WavOutput::Written WavOutput::write_at(const std::uint8_t* bytes, std::size_t count,
                                       std::uint64_t at) const {
  Written w;
  while (w.bytes < count) {
    ssize_t n = file_calls().pwrite(fd_, bytes + w.bytes, count - w.bytes,
                                    static_cast<off_t>(at + w.bytes));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      w.error = n < 0 ? errno : ENOSPC;  // a disk that takes nothing is full
      break;
    }
    w.bytes += static_cast<std::size_t>(n);
  }
  return w;
}

// The first trouble is the one told, with what the file keeps by now.
void WavOutput::fail(const std::string& why) {
  if (why_.empty()) why_ = why;
  char kept[64];
  std::snprintf(kept, sizeof kept, "; it keeps its first %.1f s",
                static_cast<double>(data_bytes_) / clock_.rate_hz());
  error_ = "cannot write " + path_ + ": " + why_ + kept;
}

}  // namespace host
