#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/short_names.h"
#include "pc/disk_files.h"

// The DOS directory search on this computer's directories.

namespace host {

// A directory's normal files (regular files whose names do not begin with a
// dot; no directories, links or devices) in the directory's own order.
class NormalFiles {
 public:
  explicit NormalFiles(const std::string& directory);
  ~NormalFiles();
  NormalFiles(const NormalFiles&) = delete;
  NormalFiles& operator=(const NormalFiles&) = delete;

  // none when the directory opened.
  pc::DosError error() const { return error_; }
  // The next normal file's host name; nullopt at the end.
  std::optional<std::string> next();
  int descriptor() const { return dirfd(directory_); }
  std::uint64_t entries_read() const { return entries_read_; }

 private:
  DIR* directory_ = nullptr;
  pc::DosError error_ = pc::DosError::none;
  std::uint64_t entries_read_ = 0;
};

// One search: the matching files in runs of `names_per_run`, each run in
// the listing's order. A run is read only when the one before it has been
// taken, so a caller that stops after the first run never reads a large
// directory to its end; a directory with no more matching files than that
// is listed whole and in order.
class DirectorySearch {
 public:
  static constexpr std::size_t names_per_run = 100;

  pc::DosError first(const std::string& directory, std::string_view pattern, pc::FoundFile& found);
  pc::DosError next(pc::FoundFile& found);
  // Deletes the file found last, if it is still the same regular file and
  // not read-only: into the trash where one can be made (host/disk/trash.h).
  // A second call deletes nothing. `on_removed` hears what became of it.
  pc::DosError remove_found();
  void on_removed(std::function<void(const std::string& note)> told) { told_ = std::move(told); }
  // Every directory entry read since the program began, for measuring.
  std::uint64_t entries_read() const;

 private:
  struct Entry {
    std::string host_name;
    dev_t device;
    ino_t inode;
    pc::FoundFile dta;
  };
  void read_run();

  std::optional<NormalFiles> files_;
  ShortNames names_;
  std::string directory_, pattern_;
  std::vector<Entry> run_;
  std::size_t taken_ = 0;
  std::optional<Entry> found_;
  std::uint64_t entries_read_before_ = 0;
  std::function<void(const std::string&)> told_;
};

}  // namespace host
