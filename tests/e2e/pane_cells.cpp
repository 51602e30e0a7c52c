/*
 * Turns captured terminal text into rows of cells and reads plain text back out of them.
 * parse_pane walks the bytes once with a current pen, which apply_sgr changes at each SGR sequence
 * and which is copied into every cell that follows. A newline does not reset the pen, so colours
 * run on into the next row.
 */
#include "pane_cells.h"

#include <algorithm>
#include <sstream>

#include "host/text/cp437.h"

namespace testing_support {

namespace {
// Codes apply from left to right: 0;1;31 clears the pen, then leaves it bold with foreground 1.
void apply_sgr(const std::string& params, PaneCell& pen) {
  std::vector<int> p;
  std::stringstream in(params);
  std::string part;
  while (std::getline(in, part, ';')) p.push_back(part.empty() ? 0 : std::stoi(part));
  // A bare ESC[m yields no parts and must still reset the pen.
  if (p.empty()) p.push_back(0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    int n = p[i];
    if (n == 0)
      pen = PaneCell{};
    else if (n == 1)
      pen.bold = true;
    else if (n == 5)
      pen.blink = true;
    else if (n == 7)
      pen.reverse = true;
    else if (n == 22)
      pen.bold = false;
    else if (n == 25)
      pen.blink = false;
    else if (n == 27)
      pen.reverse = false;
    else if (n >= 30 && n <= 37)
      pen.foreground = n - 30;
    else if (n >= 90 && n <= 97)
      pen.foreground = n - 90 + 8;
    else if (n == 39)
      pen.foreground = -1;
    else if (n >= 40 && n <= 47)
      pen.background = n - 40;
    else if (n >= 100 && n <= 107)
      pen.background = n - 100 + 8;
    else if (n == 49)
      pen.background = -1;
    else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (n == 38 ? pen.foreground : pen.background) = p[i + 2];
      // Skips the 5 and the colour number; otherwise the 1 in 38;5;1 would also set bold.
      i += 2;
    }
  }
}

}  // namespace

std::vector<PaneRow> parse_pane(const std::string& capture) {
  // An empty capture still gives one empty row, and a final newline leaves an empty last row.
  std::vector<PaneRow> rows(1);
  PaneCell pen;
  for (std::size_t at = 0; at < capture.size();) {
    char c = capture[at];
    if (c == '\n') {
      rows.emplace_back();
      ++at;
    } else if (c == '\x1b' && at + 1 < capture.size() && capture[at + 1] == '[') {
      std::size_t end = capture.find_first_not_of("0123456789;:", at + 2);
      // A sequence cut off by the end of the capture is dropped.
      if (end == std::string::npos) break;
      if (capture[end] == 'm') apply_sgr(capture.substr(at + 2, end - at - 2), pen);
      at = end + 1;
    } else if (c == '\x1b') {
      at += 2;  // charset selection and the like
    } else {
      std::size_t n = std::max<std::size_t>(1, host::utf8_length(static_cast<unsigned char>(c)));
      PaneCell cell = pen;
      cell.glyph = capture.substr(at, n);
      rows.back().push_back(cell);
      at += n;
    }
  }
  return rows;
}

std::string row_text(const std::vector<PaneRow>& pane, int row, int column, int count) {
  std::string out;
  if (row < 0 || row >= static_cast<int>(pane.size())) return out;
  const PaneRow& r = pane[row];
  for (int c = column; c < static_cast<int>(r.size()) && c < column + count; ++c) out += r[c].glyph;
  return out;
}

}  // namespace testing_support
