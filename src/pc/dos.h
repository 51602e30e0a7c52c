#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pc/disk_files.h"
#include "pc/name_template.h"

namespace pc {

class Pc;

// The DOS services of interrupt 21h: the console, disk files and program end.
class Dos {
 public:
  Dos(Pc& pc, DiskFiles& files) : pc_(pc), files_(files) {}

  // 02h: print one character at the cursor.
  void print_character(std::uint8_t character);
  // 07h: read a key without echo; an extended key gives 0, then its scan code.
  std::uint8_t read_key_no_echo();
  // 09h: print a '$'-terminated text; CR goes to column 0, LF down a row.
  void print_string(const char* text);
  // 0Ah: buffered line input into a buffer whose byte 0 is its capacity.
  void buffered_input(std::uint8_t* buffer);
  // 0Bh: 0xFF when a key is waiting, else 0; the key stays.
  std::uint8_t key_waiting();
  // The file services, given the name as a zero-terminated text and the
  // program's memory as a span; what they leave in AX and CF comes back.
  // 3Ch: create a normal file (attribute 0), or empty an existing one.
  DosResult create_file(const std::uint8_t* name);
  // 3Dh, access code 0: open for reading.
  DosResult open_file(const std::uint8_t* name);
  // 3Fh: read up to into.size() bytes; fewer only at the end of the file.
  DosResult read_file(std::uint16_t handle, std::span<std::uint8_t> into);
  // 40h: write; a count of 0 writes nothing.
  DosResult write_file(std::uint16_t handle, std::span<const std::uint8_t> from);
  // 68h: commit the file to disk as it stands.
  DosError commit_file(std::uint16_t handle);
  // 3Eh: close.
  DosError close_file(std::uint16_t handle);
  // A command was stopped halfway: the files it left open are let go as
  // when the program stops, and a scan code it left waiting is dropped.
  void abandon_after_stop();
  // 4Ch: end the program.
  [[noreturn]] void terminate(std::uint8_t exit_status);

  // The directory search: 1Ah makes `dta` the disk transfer area; 4Eh with
  // search attribute 0 finds the first normal file matching the
  // zero-terminated `pattern`, 4Fh the next, each filling the area's first
  // 43 bytes; 13h deletes through the file control block at `fcb`, which
  // must be the drive and name that the last find left in bytes 0-11 of the
  // area: it deletes that one file. Returns AL: 0 deleted, 0xFF not.
  void set_dta(std::uint8_t* dta);
  DosError find_first(const std::uint8_t* pattern);
  DosError find_next();
  std::uint8_t delete_file(const std::uint8_t* fcb);

 private:
  void echo(std::uint8_t character);
  DosError fill_dta(DosError found, const FoundFile& file);

  Pc& pc_;
  DiskFiles& files_;  // the host behind the file services
  std::optional<std::uint8_t> pending_scan_code_;
  std::vector<std::uint16_t> open_handles_;

  std::array<std::uint8_t, 128> default_dta_{};  // the program segment prefix's, at 80h
  std::uint8_t* dta_ = default_dta_.data();
  NameTemplate search_template_{};
  std::optional<std::array<std::uint8_t, 12>> found_fcb_;  // bytes 0-11 after the last find
};

}  // namespace pc
