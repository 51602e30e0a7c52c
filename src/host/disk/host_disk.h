#pragma once

#include <array>
#include <vector>

#include "host/disk/directory_search.h"
#include "host/disk/dos_names.h"
#include "host/disk/replacing_file.h"
#include "pc/disk_files.h"

namespace host {

// The PC's disk files on this computer's files. Only regular files open:
// a directory, FIFO, socket or device is "access denied" and never blocks.
// New files get 0666 less the umask; a file written over keeps its
// permissions. Files still open when the program stops are closed as
// pc::DiskFiles says.
class HostDisk : public pc::DiskFiles {
 public:
  explicit HostDisk(DriveMap drives);
  ~HostDisk() override;
  HostDisk(const HostDisk&) = delete;
  HostDisk& operator=(const HostDisk&) = delete;

  pc::DosResult create(std::string_view name) override;
  pc::DosResult open_read(std::string_view name) override;
  pc::DosResult read(std::uint16_t handle, std::span<std::uint8_t> into) override;
  pc::DosResult write(std::uint16_t handle, std::span<const std::uint8_t> from) override;
  pc::DosError commit(std::uint16_t handle) override;
  pc::DosError close(std::uint16_t handle) override;
  void abandon(std::uint16_t handle) override;
  pc::DosError find_first(std::string_view pattern, pc::FoundFile& found) override;
  pc::DosError find_next(pc::FoundFile& found) override;
  pc::DosError remove_found() override;
  // Hears "moved X to the trash" or "deleted X" after each delete.
  void on_removed(std::function<void(const std::string& note)> told) {
    search_.on_removed(std::move(told));
  }
  // Directory entries the searches have read, for measuring.
  std::uint64_t entries_searched() const { return search_.entries_read(); }

  // Where a DOS name leads on this computer.
  ResolvedName resolve(std::string_view dos_name) const;

  // DOS's handles 0 to 4 are its standard devices; files get 5 to 19.
  static constexpr std::uint16_t first_handle = 5, handle_count = 15;

 private:
  struct OpenFile {
    int read_fd = -1;
    ReplacingFile written;
    bool in_use() const { return read_fd >= 0 || written.is_open(); }
  };
  OpenFile* file_of(std::uint16_t handle);
  // The lowest free handle, if any.
  std::optional<std::uint16_t> free_handle() const;

  DriveMap drives_;
  std::array<OpenFile, handle_count> files_;
  DirectorySearch search_;
  std::uint8_t search_drive_ = 0;
  std::vector<std::uint8_t>
      read_space_;  // a read lands here first, so a failed one changes nothing
};

}  // namespace host
