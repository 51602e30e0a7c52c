#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/card_signals.h"

namespace host {

// Every D/A write as a line "CYCLE VALUE", after a first line "# clock HZ".
class DaLog : public pc::AnalogOutput {
 public:
  // Throws std::runtime_error when the file cannot be created.
  DaLog(const std::string& path, double clock_hz);

  void write(std::uint8_t value, pc::Cycles at) override;
  void finish(pc::Cycles at) override;

  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::unique_ptr<FILE, int (*)(FILE*)> file_;
  std::string error_;
};

// Sends the D/A output to several places.
class SplitOutput : public pc::AnalogOutput {
 public:
  void add(pc::AnalogOutput& output) { outputs_.push_back(&output); }
  void write(std::uint8_t value, pc::Cycles at) override {
    for (pc::AnalogOutput* o : outputs_) o->write(value, at);
  }
  void advance_to(pc::Cycles now) override {
    for (pc::AnalogOutput* o : outputs_) o->advance_to(now);
  }
  void finish(pc::Cycles at) override {
    for (pc::AnalogOutput* o : outputs_) o->finish(at);
  }

 private:
  std::vector<pc::AnalogOutput*> outputs_;
};

}  // namespace host
