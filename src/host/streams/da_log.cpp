#include "host/streams/da_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <stdexcept>

namespace host {

DaLog::DaLog(const std::string& path, double clock_hz)
    : path_(path), file_(std::fopen(path.c_str(), "w"), std::fclose) {
  if (!file_) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  std::fprintf(file_.get(), "# clock %.0f\n", clock_hz);
}

void DaLog::write(std::uint8_t value, pc::Cycles at) {
  if (!error_.empty()) return;
  if (std::fprintf(file_.get(), "%" PRIu64 " %u\n", at, value) < 0 && error_.empty())
    error_ = "cannot write " + path_ + ": " + std::strerror(errno);
}

void DaLog::finish(pc::Cycles) {
  if (!error_.empty()) return;
  if (std::fflush(file_.get()) != 0 && error_.empty())
    error_ = "cannot write " + path_ + ": " + std::strerror(errno);
}

}  // namespace host
