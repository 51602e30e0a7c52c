#pragma once

// The cells of a tmux pane as `capture-pane -p -e` shows them: each with its
// glyph and the colours and attributes its SGR sequences give it.

#include <string>
#include <vector>

namespace testing_support {

struct PaneCell {
  std::string glyph = " ";               // UTF-8
  int foreground = -1, background = -1;  // palette numbers; -1 the default
  bool bold = false, blink = false, reverse = false;
};

using PaneRow = std::vector<PaneCell>;

std::vector<PaneRow> parse_pane(const std::string& capture);

// The glyphs of a row from `column`, `count` of them (fewer if the row ends).
std::string row_text(const std::vector<PaneRow>& pane, int row, int column = 0, int count = 1000);

}  // namespace testing_support
