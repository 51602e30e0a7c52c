#pragma once

// The program's file calls with a fault put in on demand: from the k-th
// call of one kind on, each fails with a chosen error (a disk that is full
// stays full), or the k-th write is cut short and the disk is full after
// it, or only the k-th call is interrupted. Counting only, with no fault,
// tells how many calls of each kind an operation makes, for a loop over
// every k.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

enum class FileCall { read, write, pwrite, fsync, rename, link, close };
inline constexpr std::array<FileCall, 7> every_file_call{
    FileCall::read,   FileCall::write, FileCall::pwrite, FileCall::fsync,
    FileCall::rename, FileCall::link,  FileCall::close};
std::string name_of(FileCall call);

struct FileFault {
  enum class Kind { fails, short_then_full, interrupted_once };
  FileCall call;
  std::size_t k;  // 1 for the first call
  Kind kind = Kind::fails;
  int error = 0;  // for Kind::fails
};
std::string describe(const FileFault& fault);

// The faults a loop tries at each k of a call: every error the call can
// give on a full or failing disk, and for a write a short one.
std::vector<FileFault> faults_at(FileCall call, std::size_t k);

// In place while it lives; only one at a time.
class FailingCalls {
 public:
  explicit FailingCalls(std::optional<FileFault> fault = std::nullopt);
  ~FailingCalls();
  FailingCalls(const FailingCalls&) = delete;
  FailingCalls& operator=(const FailingCalls&) = delete;

  std::size_t count(FileCall call) const { return counts_[static_cast<std::size_t>(call)]; }
  // Whether the fault has struck yet.
  bool struck() const { return struck_; }
  // Called once, as the fault strikes.
  std::function<void()> on_strike;

  // For the table's calls: -1 with errno set to fail, a count to cut a
  // write short to, or nullopt to make the system's call.
  std::optional<long> strike(FileCall call, std::size_t count);

 private:
  std::optional<FileFault> fault_;
  std::array<std::size_t, every_file_call.size()> counts_{};
  bool struck_ = false;
};

// Runs `run(calls, fault)` once with no fault, counting, then once for
// each fault of faults_at() at every k of each call that first run made.
template <typename Run>
void at_every_fault(Run run) {
  std::array<std::size_t, every_file_call.size()> counts{};
  {
    FailingCalls counting;
    run(static_cast<const FailingCalls&>(counting), std::optional<FileFault>());
    for (FileCall call : every_file_call)
      counts[static_cast<std::size_t>(call)] = counting.count(call);
  }
  for (FileCall call : every_file_call)
    for (std::size_t k = 1; k <= counts[static_cast<std::size_t>(call)]; ++k)
      for (const FileFault& fault : faults_at(call, k)) {
        FailingCalls failing(fault);
        run(static_cast<const FailingCalls&>(failing), std::optional<FileFault>(fault));
      }
}

}  // namespace testing_support
