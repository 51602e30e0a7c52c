#include "files/file_name_entry.h"

#include <algorithm>

#include "console/console.h"
#include "files/messages.h"

namespace files {

using namespace console;

void F_FILE(core::Program& p) {
  std::array<std::uint8_t, 41>& FILENM = p.files.FILENM;
  CLR_SCRN(p.pc);
  fill(p.pc, 0, 0, 0, 79, 0x02);  // prompt line
  fill(p.pc, 2, 0, 2, 25, 0x4F);  // input field
  fill(p.pc, 5, 0, 6, 79, 0x84);  // where ERROR shows
  LOCATE(p.pc, 0x0000);
  print(p.pc, MSG2);
  LOCATE(p.pc, 0x0200);
  set_cursor_shape(p.pc, 0x0709);
  std::fill(FILENM.begin() + 1, FILENM.end(), 0);  // no earlier name is offered
  p.pc.dos.buffered_input(FILENM.data());
  std::replace(FILENM.begin() + 2, FILENM.end(), std::uint8_t{0x0D}, std::uint8_t{0});
  set_cursor_shape(p.pc, 0x0E0E);
}

}  // namespace files
