#pragma once

#include <string>
#include <vector>

namespace host {

// Throws std::runtime_error, in the user's words, unless `path` is a
// regular file that can be read to its end at once: a directory, a FIFO or
// a device is refused before anything waits on it or reads without end.
// `what` names the file's role: "audio file", "key script".
void require_readable_file(const std::string& path, const std::string& what);

struct NamedPath {
  std::string option;  // "--output", as the user gave it
  std::string path;
};

// Refuses, with std::invalid_argument, an output that names an input or
// another output (the same file by device and inode, or the same place for
// one not yet made, through links that lead nowhere yet), an output that is
// a FIFO, socket or device other than /dev/null, and an output whose folder
// does not exist or is not writable. Nothing is created or truncated here.
void check_paths(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs);

// The file's own name without its folders, as the status line shows it.
std::string file_name_of(const std::string& path);

}  // namespace host
