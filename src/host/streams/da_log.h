#pragma once

#include <cstdint>
#include <string>

#include "host/streams/split_output.h"

namespace host {

// Every D/A write as a line "CYCLE VALUE", after a first line "# clock HZ".
// Lines reach the file in large pieces; a failed write (a full disk) ends
// the log after the last whole piece, so it never ends within a line.
class DaLog : public FileOutput {
 public:
  // Throws std::runtime_error when the file cannot be created.
  DaLog(const std::string& path, double clock_hz);
  ~DaLog() override;
  DaLog(const DaLog&) = delete;
  DaLog& operator=(const DaLog&) = delete;

  void write(std::uint8_t value, pc::Cycles at) override;
  void finish(pc::Cycles at) override;
  void close() override;

  const std::string& error() const override { return error_; }

 private:
  void flush();
  void fail(int error);

  std::string path_;
  int fd_ = -1;
  std::string pending_;
  std::uint64_t kept_bytes_ = 0;  // whole pieces in the file
  std::string error_;
};

}  // namespace host
