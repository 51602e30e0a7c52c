#include "files/file_error.h"

#include "console/console.h"
#include "files/messages.h"

namespace files {

namespace {
const char* message_of(pc::DosError code) {
  switch (static_cast<std::uint16_t>(code)) {
    case 1:
      return ERR1;
    case 2:
      return ERR2;
    case 3:
      return ERR3;
    case 4:
      return ERR4;
    case 5:
      return ERR5;
    case 0x27:
      return ERR7;
    default:
      return ERR6;
  }
}
}  // namespace

void ERROR(core::Program& p, pc::DosError code) {
  console::LOCATE(p.pc, 0x0500);
  console::print(p.pc, message_of(code));
  console::read_whole_key(p.pc);
}

}  // namespace files
