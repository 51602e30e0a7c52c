/*
 * Lists the files matching a pattern and acts on the highlighted one. DISPLAY starts with "*.*"
 * and alternates between drawing the list and the key loop until a key leaves. The screen is the
 * only store of the listed names: a chosen name is read back from its cells into FILENM, which
 * until then holds the pattern. Whoever needs the pattern afterwards must therefore copy it before
 * READ_SCREEN.
 */
#include "files/directory_browser.h"

#include <algorithm>

#include "console/console.h"
#include "files/browser_keys.h"
#include "files/directory_messages.h"
#include "files/file_name_entry.h"
#include "files/listed_directory.h"
#include "files/sample_files.h"

namespace files {

using namespace console;
using core::Program;

namespace {
constexpr std::uint8_t list_attribute = 0x02, footer_attribute = 0x09;
constexpr std::uint8_t list_rows = 20, last_column = 60, column_step = 15;
// Thirteen cells hold an 8.3 name of 12 characters and a blank, and stay short of the next column,
// 15 further on.
constexpr std::uint8_t highlight_size = 11, cells_read_back = 13;
constexpr std::uint16_t footer_position = 0x1700;
constexpr std::size_t text_at = 2, found_name_at = 30, found_name_end = 43;

void clear_text(std::span<std::uint8_t> name_buffer) {
  // Byte 0 is spared because it holds the capacity that DOS's buffered input reads.
  std::fill(name_buffer.begin() + 1, name_buffer.end(), 0);
}
}  // namespace

void DISPLAY(Program& p) {
  auto& FILENM = p.files.FILENM;
  clear_text(FILENM);
  FILENM[2] = '*';
  FILENM[3] = '.';
  FILENM[4] = '*';
  do RE_DRW_DIR(p);
  while (INVALID(p) == AfterBrowserKey::relist);
}

void RE_DRW_DIR(Program& p) {
  console::Highlight& h = p.highlight;
  h.CUR_FLAG = directory_mode;
  CLR_SCRN(p.pc);
  fill(p.pc, 0, 0, 20, 79, list_attribute);
  fill(p.pc, 21, 0, 24, 79, footer_attribute);
  h.CURSOR_SIZE = highlight_size;
  h.CURSOR = 0;
  // Must come before the search: find_first and find_next leave each match in the DTA, where PRINT
  // picks up its name.
  p.pc.dos.set_dta(p.browser.DTA.data());
  for (pc::DosError found = p.pc.dos.find_first(p.files.name()); found == pc::DosError::none;
       found = p.pc.dos.find_next()) {
    LOCATE(p.pc, h.CURSOR);
    PRINT(p);
    // Names run down, then right: after row 19 of column 0 comes row 0 of column 15.
    int row = row_of(h.CURSOR) + 1, column = column_of(h.CURSOR);
    if (row == list_rows) {
      if (column == last_column) break;  // the 100th name: no further search
      row = 0;
      column += column_step;
    }
    h.CURSOR = position_at(row, column);
  }
  LOCATE(p.pc, footer_position);
  print(p.pc, MSG16);
  // CURSOR served as the print position during the listing; now it marks the first name for the
  // highlight.
  h.CURSOR = 0;
  SET_CURSOR(p.pc, h, highlight_attribute);
}

AfterBrowserKey INVALID(Program& p) {
  for (;;) {
    NO_CUR(p.pc);
    pc::Key key = p.pc.bios.read_key();
    switch (browser_key(key)) {
      case BrowserKey::move_highlight:
        GET_SCAN(p.pc, p.highlight, key.scan);
        break;
      case BrowserKey::leave:
        return AfterBrowserKey::leave;
      case BrowserKey::change_pattern:
        SET_PATH(p);
        return AfterBrowserKey::relist;
      case BrowserKey::delete_file:
        DEL_FILE(p);
        return AfterBrowserKey::relist;
      case BrowserKey::load:
        LOAD_F_NAME(p);
        return AfterBrowserKey::leave;
      case BrowserKey::nothing:
        break;
    }
  }
}

void PRINT(Program& p) {
  // The name ends at its zero byte, or after 13 bytes at the latest.
  for (std::size_t i = found_name_at; i < found_name_end && p.browser.DTA[i] != 0; ++i)
    p.pc.dos.print_character(p.browser.DTA[i]);
}

void READ_SCREEN(Program& p) {
  auto& FILENM = p.files.FILENM;
  console::Highlight& h = p.highlight;
  LOCATE(p.pc, h.CURSOR);
  clear_text(FILENM);
  for (std::size_t i = 0; i < cells_read_back; ++i) {
    FILENM[text_at + i] = read_cell(p.pc);
    // The highlight's own position moves along and ends 13 columns to the right. Neither caller
    // goes on with it: one leaves the browser, the other relists, which sets CURSOR to 0.
    h.CURSOR = position_at(row_of(h.CURSOR), column_of(h.CURSOR) + 1);
    LOCATE(p.pc, h.CURSOR);
  }
  // The blanks after a shorter name become zeros and so terminate it.
  std::replace(FILENM.begin() + text_at, FILENM.end(), std::uint8_t{' '}, std::uint8_t{0});
}

void SET_PATH(Program& p) {
  // The typed text lands in FILENM, where the relisting takes it as its pattern.
  F_FILE(p);
}

void LOAD_F_NAME(Program& p) {
  // A copy, not a reference, since READ_SCREEN overwrites FILENM and the pattern's directory is
  // still needed.
  const auto pattern = p.files.FILENM;
  READ_SCREEN(p);
  put_in_listed_directory(p.files.FILENM, pattern);
  LOCATE(p.pc, 0x0000);
  LOAD(p);
}

void DEL_FILE(Program& p) {
  auto& FILENM = p.files.FILENM;
  auto& OLD_PTH = p.browser.OLD_PTH;
  std::copy(FILENM.begin() + 1, FILENM.end(), OLD_PTH.begin() + 1);
  READ_SCREEN(p);
  put_in_listed_directory(FILENM, OLD_PTH);
  // A name that no search finds deletes nothing.
  if (p.pc.dos.find_first(p.files.name()) == pc::DosError::none)
    p.pc.dos.delete_file(p.browser.DTA.data());
  // The relisting that follows searches with FILENM, so the pattern has to be back in place.
  std::copy(OLD_PTH.begin() + 1, OLD_PTH.end(), FILENM.begin() + 1);
}

}  // namespace files
