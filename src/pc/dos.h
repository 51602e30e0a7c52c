#pragma once

#include <cstdint>
#include <optional>

#include "pc/disk_files.h"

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
  // 4Ch: end the program.
  [[noreturn]] void terminate(std::uint8_t exit_status);

 private:
  void echo(std::uint8_t character);

  Pc& pc_;
  DiskFiles& files_;  // the host behind the file services
  std::optional<std::uint8_t> pending_scan_code_;
};

}  // namespace pc
