#pragma once

// Runs the real quillmere binary (its path comes from QUILLMERE_BIN) in a
// scratch folder, for whole-program tests.

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int exit_status = -1;  // the exit code, or 128 + the signal that killed it
  std::string out, err;
};

struct RunOptions {
  std::optional<std::chrono::milliseconds> signal_after;
  std::function<bool()> signal_when;  // or: once this holds, polled while the program runs
  int signal_number = 0;
  std::chrono::seconds timeout{60};
  // A limit on the program's address space (ulimit -v), in bytes.
  std::optional<rlim_t> address_space_bytes;
  // Variables set for the program; an empty value removes one.
  std::map<std::string, std::string> environment;
};

// A fresh empty folder, removed again with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const std::string& contents) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

std::string quillmere_binary();

ProgramResult run_quillmere(const std::vector<std::string>& arguments,
                            const std::filesystem::path& folder, const RunOptions& options = {});

}  // namespace testing_support
