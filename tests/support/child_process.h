#pragma once

// Runs the built program (its path in QUILLMERE_BIN) as a child process.

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ChildResult {
  int exit_status = -1;  // or 128 + signal
  std::string stderr_text;
};

std::string program_path();

// Runs `program` with `arguments`, the environment changed by `environment`
// (an empty value removes the variable), stdout discarded, stderr kept.
ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment);

}  // namespace testing_support
