/*
 * Runs a program to its end and hands back its exit status and stderr. The child's stderr goes
 * through a file in a temporary folder, read only after the child has been waited for, so the text
 * is complete and no pipe can fill up.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/audio_files.h"

namespace testing_support {

std::string program_path() {
  const char* path = std::getenv("QUILLMERE_BIN");
  if (path == nullptr) throw std::runtime_error("QUILLMERE_BIN is not set");
  return path;
}

ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment) {
  TempDir dir;
  const std::string stderr_path = dir.file("stderr");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    // These changes are made after the fork, so the test's own environment stays as it was.
    for (const auto& [name, value] : environment) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    int null = open("/dev/null", O_WRONLY);
    int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ChildResult result;
  // A child ended by SIGABRT, signal 6, gives 134.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::vector<std::uint8_t> text = read_bytes(stderr_path);
  result.stderr_text.assign(text.begin(), text.end());
  return result;
}

}  // namespace testing_support
