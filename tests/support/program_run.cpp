/*
 * Runs the program as a forked child whose output goes to files in the given folder, and polls it
 * until it ends or its time is up. The files are read back after the child has been reaped, when
 * its own writing is over. Scratch folders give each run a place of its own.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {
// A file that cannot be opened reads as empty.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream file(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}
}  // namespace

// The process id and a random number keep apart the folders of parallel test programs and those
// within one.
ScratchFolder::ScratchFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("quillmere-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // The overload with an error code reports failure there instead of throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::write(const std::string& name, const std::string& contents) const {
  std::ofstream(path_ / name, std::ios::binary) << contents;
}

std::string ScratchFolder::read(const std::string& name) const {
  return slurp(path_ / name);
}

std::string quillmere_binary() {
  const char* bin = std::getenv("QUILLMERE_BIN");
  if (bin == nullptr) throw std::runtime_error("QUILLMERE_BIN is not set");
  return bin;
}

ProgramResult run_quillmere(const std::vector<std::string>& arguments,
                            const std::filesystem::path& folder, const RunOptions& options) {
  std::filesystem::path out = folder / ".stdout", err = folder / ".stderr";
  // Looked up before the fork, so that an unset variable throws in the test and not in the child.
  std::string binary = quillmere_binary();
  pid_t child = fork();
  if (child == 0) {
    // _exit leaves out the exit handlers and buffered output copied from the test process. 126
    // means the setup failed, 127 that execv did.
    if (chdir(folder.c_str()) != 0) _exit(126);
    // No real sound device, whatever this machine has, unless a test picks one.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "NoSuchCardHere", 1);
    // Applied after the defaults above, so a test can replace or remove them.
    for (const auto& [name, value] : options.environment) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (options.address_space_bytes) {
      const rlimit limit{*options.address_space_bytes, *options.address_space_bytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    int in_fd = open("/dev/null", O_RDONLY);
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  auto started = std::chrono::steady_clock::now();
  bool signalled = false;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs, leaving the loop free to check the signal and the
    // timeout.
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    auto elapsed = std::chrono::steady_clock::now() - started;
    bool signal_due = (options.signal_after && elapsed >= *options.signal_after) ||
                      (options.signal_when && options.signal_when());
    // Sent once, though the condition usually still holds at the next poll.
    if (signal_due && !signalled) {
      kill(child, options.signal_number);
      signalled = true;
    }
    // SIGKILL cannot be caught, so the blocking wait ends; the result is then 128 + 9 = 137.
    if (elapsed > options.timeout) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ProgramResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = slurp(out);
  result.err = slurp(err);
  return result;
}

}  // namespace testing_support
