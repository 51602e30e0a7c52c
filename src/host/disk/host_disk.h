#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/disk/directory_search.h"
#include "host/disk/dos_names.h"
#include "host/disk/guarded_files.h"
#include "host/disk/replacing_file.h"
#include "host/disk/wav_load.h"
#include "host/disk/wav_save.h"
#include "pc/disk_files.h"
#include "pc/machine_stop.h"

namespace host {

struct HostDiskSettings {
  using WavRate = std::function<std::uint32_t()>;
  // Where a break is asked for, which a read waiting on a slow disk obeys.
  const pc::BreakRequest* breaks = nullptr;
  // The rate a save under a .WAV name is played at, asked at its create.
  WavRate wav_rate_hz = [] { return std::uint32_t{8000}; };
  // The program's outputs, inputs and key script.
  std::vector<std::filesystem::path> own_files;
};

// The PC's disk files on this computer's files. Only regular files open:
// a directory, FIFO, socket or device is "access denied" and never blocks.
// New files get 0666 less the umask; a file written over keeps its
// permissions. A name with a wildcard is never a file's. A create, replace
// or delete refuses what the guarded files keep ("access denied"). Files
// still open when the program stops are closed as pc::DiskFiles says. A
// file saved under a name ending in .WAV gets a WAV header before its
// samples, at the rate `wav_rate_hz` gives at its create; a WAV file read
// gives its samples (see WavSave and WavLoad).
class HostDisk : public pc::DiskFiles {
 public:
  using WavRate = HostDiskSettings::WavRate;
  explicit HostDisk(DriveMap drives, HostDiskSettings settings = {});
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
  // For the status line, while the listing shows only part of what its
  // pattern matched: "100 of 1,234 files; P narrows the pattern"; else "".
  // Until the next file call other than that listing's.
  std::string listing_note() const;

  // Where a DOS name leads on this computer.
  ResolvedName resolve(std::string_view dos_name) const;

  // DOS's handles 0 to 4 are its standard devices; files get 5 to 19.
  static constexpr std::uint16_t first_handle = 5, handle_count = 15;

 private:
  struct OpenFile {
    int read_fd = -1;
    ReplacingFile written;
    std::optional<WavSave> wav_save;
    std::unique_ptr<WavLoad> wav_load;
    bool in_use() const { return read_fd >= 0 || written.is_open(); }
  };
  OpenFile* file_of(std::uint16_t handle);
  // The lowest free handle, if any.
  std::optional<std::uint16_t> free_handle() const;
  // What a create and an open share: the name resolved, a free handle and
  // the folder it lies in, found below its drive's root.
  struct Opening {
    ResolvedName resolved;
    std::uint16_t handle = 0;
    Place place;
    pc::DosError error = pc::DosError::none;
  };
  Opening begin_open(std::string_view name, bool follow_link);

  DriveMap drives_;
  const pc::BreakRequest* breaks_;
  WavRate wav_rate_hz_;
  GuardedFiles guarded_;
  std::array<OpenFile, handle_count> files_;
  DirectorySearch search_{guarded_};
  bool listing_noted_ = false;
  std::uint8_t search_drive_ = 0;
  std::vector<std::uint8_t>
      read_space_;  // a read lands here first, so a failed one changes nothing
};

}  // namespace host
