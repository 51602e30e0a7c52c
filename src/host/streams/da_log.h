#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/streams/split_output.h"

namespace host {

// Every D/A write as a line "CYCLE VALUE", after a first line "# clock HZ".
// A failed write (a full disk) ends the log there.
class DaLog : public FileOutput {
 public:
  // Throws std::runtime_error when the file cannot be created.
  DaLog(const std::string& path, double clock_hz);

  void write(std::uint8_t value, pc::Cycles at) override;
  void finish(pc::Cycles at) override;

  const std::string& error() const override { return error_; }

 private:
  std::string path_;
  std::unique_ptr<FILE, int (*)(FILE*)> file_;
  std::string error_;
};

}  // namespace host
