#pragma once

#include <sys/types.h>

#include <cstddef>

namespace host {

// The system calls that write the program's files (and read its disk
// files), taken through one table so that a test can fail any of them on
// demand, the k-th write or rename, with the error it chooses. The
// program runs on the system's own calls; a call costs one indirection.
struct FileCalls {
  ssize_t (*read)(int fd, void* into, std::size_t count);
  ssize_t (*write)(int fd, const void* from, std::size_t count);
  ssize_t (*pwrite)(int fd, const void* from, std::size_t count, off_t at);
  int (*fsync)(int fd);
  int (*renameat)(int from_folder, const char* from, int to_folder, const char* to);
  int (*linkat)(int from_folder, const char* from, int to_folder, const char* to, int flags);
  int (*close)(int fd);
};

extern const FileCalls system_file_calls;

namespace detail {
inline const FileCalls* file_calls_in_use = &system_file_calls;
}

inline const FileCalls& file_calls() {
  return *detail::file_calls_in_use;
}

// Puts a test's table in place; nullptr puts the system's back.
inline void use_file_calls(const FileCalls* calls) {
  detail::file_calls_in_use = calls != nullptr ? calls : &system_file_calls;
}

}  // namespace host
