#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/app/command_line.h"
#include "host/paths/file_paths.h"

namespace host {

// "sound", "silence" and "none": a value that names no file.
bool is_device_word(const std::string& value);

// The files the options name, as inputs and outputs.
struct OptionFiles {
  std::vector<NamedPath> inputs, outputs;
};
OptionFiles option_files(const Options& o);

// No output may be made over an input or another output, and a bad path
// shows before any file is created or truncated.
void check_option_paths(const Options& o);

// The program's own files, which no DOS name may replace or delete.
std::vector<std::filesystem::path> own_files(const Options& o);

}  // namespace host
