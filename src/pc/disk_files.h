#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pc {

// The error codes of DOS's file services, as AX holds them with CF set.
enum class DosError : std::uint16_t {
  none = 0,
  invalid_function = 1,
  file_not_found = 2,
  path_not_found = 3,
  too_many_open_files = 4,
  access_denied = 5,
  invalid_handle = 6,
  no_more_files = 18,
  insufficient_disk_space = 0x27,  // DOS's extended code for a full disk
};

// What a DOS file call leaves in AX: a handle or a byte count, unless it
// failed with `error`.
struct DosResult {
  std::uint16_t value = 0;
  DosError error = DosError::none;
};

// A file a directory search found, as the disk transfer area holds it.
struct FoundFile {
  std::uint8_t drive = 0;  // of the search: 1 A:, 2 B:, ...
  std::uint8_t attribute = 0;
  std::uint16_t time = 0, date = 0;  // DOS's packed forms
  std::uint32_t size = 0;
  std::string name;  // CP437, at most 12 characters
};

// Disk files as DOS names them: an optional drive letter and colon,
// directories separated by '\' or '/', no case. A host backs them with the
// files of this computer and says what went wrong only in DOS's codes.
//
// A created file stands beside its name until it is committed or closed,
// and only then takes the place of an earlier file of that name; a file
// left open when the program stops keeps what it held at its last commit,
// and one never committed is dropped, leaving the earlier file whole.
// Called on the program's thread only.
class DiskFiles {
 public:
  virtual ~DiskFiles() = default;
  // 3Ch: create `name` (or empty an existing one) for writing.
  virtual DosResult create(std::string_view name) = 0;
  // 3Dh, mode 0: open an existing `name` for reading.
  virtual DosResult open_read(std::string_view name) = 0;
  // 3Fh: up to into.size() bytes; a count of 0 is the end of the file. A
  // read that fails leaves `into` as it was.
  virtual DosResult read(std::uint16_t handle, std::span<std::uint8_t> into) = 0;
  // 40h: the count written, all of `from` or 0 when the disk is full: no
  // part of a write that does not fit stays in the file.
  virtual DosResult write(std::uint16_t handle, std::span<const std::uint8_t> from) = 0;
  // 68h: the file as it stands now is the file under its name.
  virtual DosError commit(std::uint16_t handle) = 0;
  // 3Eh: commits the file, unless a write to a file never committed has
  // failed or fallen short; that file is dropped and the earlier one stays.
  virtual DosError close(std::uint16_t handle) = 0;
  // The program's command was stopped with the file open: it is let go as
  // when the program stops, and the handle is free again.
  virtual void abandon(std::uint16_t handle) = 0;
  // 4Eh, search attribute 0: the first normal file matching `pattern`
  // (wildcards * and ?), its name as DOS lists it.
  virtual DosError find_first(std::string_view pattern, FoundFile& found) = 0;
  // 4Fh: the next file of the search that find_first began.
  virtual DosError find_next(FoundFile& found) = 0;
  // 13h on the control block a search left: delete the one file it found
  // last, if that is still the same regular file.
  virtual DosError remove_found() = 0;
};

// A PC with no disk: no name is found and no handle is open.
class NoDisk : public DiskFiles {
 public:
  DosResult create(std::string_view) override { return {0, DosError::path_not_found}; }
  DosResult open_read(std::string_view) override { return {0, DosError::path_not_found}; }
  DosResult read(std::uint16_t, std::span<std::uint8_t>) override {
    return {0, DosError::invalid_handle};
  }
  DosResult write(std::uint16_t, std::span<const std::uint8_t>) override {
    return {0, DosError::invalid_handle};
  }
  DosError commit(std::uint16_t) override { return DosError::invalid_handle; }
  DosError close(std::uint16_t) override { return DosError::invalid_handle; }
  void abandon(std::uint16_t) override {}
  DosError find_first(std::string_view, FoundFile&) override { return DosError::path_not_found; }
  DosError find_next(FoundFile&) override { return DosError::no_more_files; }
  DosError remove_found() override { return DosError::file_not_found; }
};

}  // namespace pc
