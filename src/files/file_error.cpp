/*
 * Reports a failed file operation: picks the text for the error code, prints it and holds it on
 * screen until a key is pressed.
 */
#include "files/file_error.h"

#include "console/console.h"
#include "files/messages.h"

namespace files {

namespace {
const char* message_of(pc::DosError code) {
  using pc::DosError;
  switch (code) {
    case DosError::invalid_function:
      return ERR1;
    case DosError::file_not_found:
      return ERR2;
    case DosError::path_not_found:
      return ERR3;
    case DosError::too_many_open_files:
      return ERR4;
    case DosError::access_denied:
      return ERR5;
    // Also the code write_whole returns when a write took fewer bytes than it was given.
    case DosError::insufficient_disk_space:
      return ERR7;
    default:  // DOS's table ends with "Invalid handle" for every other code
      return ERR6;
  }
}
}  // namespace

void ERROR(core::Program& p, pc::DosError code) {
  // F_FILE colours this row beforehand; after a failed load from the browser the text lands on the
  // listing instead.
  console::LOCATE(p.pc, 0x0500);
  console::print(p.pc, message_of(code));
  console::read_whole_key(p.pc);
}

}  // namespace files
