// Linked into every test program: the desktop's trash, where the program's
// deletes go, is a folder of the test process's own for its whole run, so
// that no test (nor a program it starts) reaches the real one.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct ScratchTrash {
  ScratchTrash()
      : data_home(std::filesystem::temp_directory_path() /
                  ("quillmere-test-data-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(data_home);
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  }
  ~ScratchTrash() {
    std::error_code ignored;
    if (getpid() == owner) std::filesystem::remove_all(data_home, ignored);
  }
  std::filesystem::path data_home;
  pid_t owner = getpid();
};

const ScratchTrash scratch_trash;

}  // namespace
