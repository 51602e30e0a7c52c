#include "host/streams/wav_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace host {

namespace {
constexpr std::size_t block_frames = 8192;

// RIFF header, a 28-byte chunk that is JUNK in a plain WAV file and ds64
// (the 64-bit sizes) once it is RF64, fmt, and the data chunk's header.
constexpr std::size_t header_bytes = 80;
constexpr std::uint64_t riff_overhead = header_bytes - 8;  // the RIFF size less the data

void put_tag(std::uint8_t* at, const char* tag) {
  std::memcpy(at, tag, 4);
}

template <typename Unsigned>
void put_le(std::uint8_t* at, Unsigned value) {
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
}  // namespace

WavOutput::WavOutput(const std::string& path, int rate_hz, double clock_hz,
                     std::uint64_t riff_limit)
    : path_(path), clock_(rate_hz, clock_hz), riff_limit_(riff_limit) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  pending_.reserve(block_frames);
  write_header(riff_overhead);
  if (!error_.empty()) {
    ::close(fd_);
    throw std::runtime_error(error_);
  }
}

WavOutput::~WavOutput() {
  flush();
  ::close(fd_);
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
  flush();
  if (finished_ || !error_.empty()) return;
  finished_ = true;
  // A chunk of odd length is followed by a pad byte, counted in the RIFF size only.
  static constexpr std::uint8_t pad = 0;
  if (data_bytes_ % 2 == 1 &&
      ::pwrite(fd_, &pad, 1, static_cast<off_t>(header_bytes + data_bytes_)) == 1)
    write_header(riff_overhead + data_bytes_ + 1);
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
  while (count > 0) {
    ssize_t n = ::pwrite(fd_, bytes, count, static_cast<off_t>(header_bytes + data_bytes_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? std::strerror(errno) : "nothing was written");
      return;
    }
    data_bytes_ += static_cast<std::uint64_t>(n);
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

void WavOutput::write_header(std::uint64_t riff_bytes) {
  std::array<std::uint8_t, header_bytes> h{};
  const bool rf64 = riff_bytes > riff_limit_;
  put_tag(&h[0], rf64 ? "RF64" : "RIFF");
  put_le<std::uint32_t>(&h[4], rf64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(riff_bytes));
  put_tag(&h[8], "WAVE");
  put_tag(&h[12], rf64 ? "ds64" : "JUNK");
  put_le<std::uint32_t>(&h[16], 28);
  if (rf64) {
    put_le<std::uint64_t>(&h[20], riff_bytes);
    put_le<std::uint64_t>(&h[28], data_bytes_);
    put_le<std::uint64_t>(&h[36], data_bytes_);  // one byte a frame
  }
  put_tag(&h[48], "fmt ");
  put_le<std::uint32_t>(&h[52], 16);
  put_le<std::uint16_t>(&h[56], 1);  // PCM
  put_le<std::uint16_t>(&h[58], 1);  // mono
  put_le<std::uint32_t>(&h[60], static_cast<std::uint32_t>(clock_.rate_hz()));
  put_le<std::uint32_t>(&h[64], static_cast<std::uint32_t>(clock_.rate_hz()));  // bytes a second
  put_le<std::uint16_t>(&h[68], 1);                                             // bytes a frame
  put_le<std::uint16_t>(&h[70], 8);                                             // bits a sample
  put_tag(&h[72], "data");
  put_le<std::uint32_t>(&h[76], rf64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(data_bytes_));
  if (::pwrite(fd_, h.data(), h.size(), 0) != static_cast<ssize_t>(h.size()))
    fail(std::strerror(errno));
}

void WavOutput::fail(const std::string& why) {
  if (!error_.empty()) return;
  char kept[64];
  std::snprintf(kept, sizeof kept, "; it keeps its first %.1f s",
                static_cast<double>(data_bytes_) / clock_.rate_hz());
  error_ = "cannot write " + path_ + ": " + why + kept;
}

}  // namespace host
