#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/streams/split_output.h"
#include "host/streams/wav_header.h"
#include "pc/frame_clock.h"

namespace host {

// The D/A output rendered into an 8-bit unsigned mono WAV file at a fixed
// rate: between writes the converter's held value repeats. The header is
// rewritten after every block that reaches the file, so it always matches
// the data there, however the program ends (SIGKILL aside); past what a
// WAV header can count the file becomes RF64. A failed write (a full disk)
// stops the file where its data ends. An odd count gets its pad byte
// whenever the file is closed.
class WavOutput : public FileOutput {
 public:
  // The largest RIFF size of a plain WAV file; a test may set a smaller one.
  static constexpr std::uint64_t plain_wav_limit = host::plain_wav_limit;

  // Throws std::runtime_error when the file cannot be created.
  WavOutput(const std::string& path, int rate_hz, double clock_hz,
            std::uint64_t riff_limit = plain_wav_limit);
  ~WavOutput() override;
  WavOutput(const WavOutput&) = delete;
  WavOutput& operator=(const WavOutput&) = delete;

  void write(std::uint8_t value, pc::Cycles at) override;
  void advance_to(pc::Cycles now) override;
  void finish(pc::Cycles at) override;
  void close() override;
  const std::string& error() const override { return error_; }

 private:
  struct Written {
    std::size_t bytes = 0;
    int error = 0;  // errno, once a write failed
  };
  void render_until(pc::Cycles at);
  void flush();
  void append(const std::uint8_t* bytes, std::size_t count);
  void write_header(std::uint64_t riff_bytes);
  // All of `bytes` at `at`, through short writes, or how far it came.
  Written write_at(const std::uint8_t* bytes, std::size_t count, std::uint64_t at) const;
  void fail(const std::string& why);

  std::string path_;
  int fd_ = -1;
  pc::FrameClock clock_;
  std::uint64_t riff_limit_;
  std::uint64_t frames_rendered_ = 0;
  std::uint64_t data_bytes_ = 0;     // in the file
  std::uint64_t counted_bytes_ = 0;  // in its header as it stands
  bool finished_ = false;
  std::uint8_t held_ = 128;
  std::vector<std::uint8_t> pending_;
  std::string why_;
  std::string error_;
};

}  // namespace host
