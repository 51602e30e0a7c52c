/*
 * Turns raw bytes into printable text, then measures and cuts such text by terminal columns
 * instead of bytes. The measuring and cutting functions share glyphs_of, which pairs each
 * character's bytes with its width, so no cut splits a UTF-8 sequence. Widths come from wcwidth
 * and thus follow the process's locale.
 */
#include "host/text/visible_text.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "host/text/cp437.h"

namespace host {

namespace {
std::string escaped(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The characters of visible text, each with its columns.
struct Glyph {
  // Points into the text given to glyphs_of, which must outlive the glyph.
  std::string_view bytes;
  int columns;
};

std::vector<Glyph> glyphs_of(std::string_view visible) {
  std::vector<Glyph> glyphs;
  for (std::size_t at = 0; at < visible.size();) {
    std::size_t start = at;
    std::optional<char32_t> c = next_utf8(visible, at);
    if (!c) ++at;  // not visible text: counted as one column a byte
    int width = c ? wcwidth(static_cast<wchar_t>(*c)) : 1;
    glyphs.push_back({visible.substr(start, at - start), width < 0 ? 1 : width});
  }
  return glyphs;
}
}  // namespace

std::string visible_text(std::string_view bytes) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t start = at;
    std::optional<char32_t> c = next_utf8(bytes, at);
    if (!c) {
      out += escaped("\\x%02X", static_cast<unsigned char>(bytes[at++]));
    } else if (*c < 0x80 && wcwidth(static_cast<wchar_t>(*c)) < 0) {
      out += escaped("\\x%02X", static_cast<unsigned>(*c));
    } else if (wcwidth(static_cast<wchar_t>(*c)) < 0) {
      out += escaped("\\u{%04X}", static_cast<unsigned>(*c));
    } else {
      out.append(bytes.substr(start, at - start));
    }
  }
  return out;
}

int columns_of(std::string_view visible) {
  int columns = 0;
  for (const Glyph& g : glyphs_of(visible)) columns += g.columns;
  return columns;
}

std::string cut_to_columns(std::string_view visible, int columns) {
  std::string out;
  for (const Glyph& g : glyphs_of(visible)) {
    // A wide character that would cross the limit is left out whole: of two 2-column characters, a
    // limit of 3 keeps one.
    if (g.columns > columns) break;
    out.append(g.bytes);
    columns -= g.columns;
  }
  return out;
}

std::string shortened(std::string_view visible, int columns) {
  if (columns_of(visible) <= columns) return std::string(visible);
  std::vector<Glyph> glyphs = glyphs_of(visible);
  // The ellipsis takes one column; the end keeps the larger half of the rest.
  int tail_room = columns / 2, head_room = columns - 1 - tail_room;
  // With columns 10, the head may take 4 and the tail 5. The text is wider than both together, so
  // the two loops never take the same glyph.
  std::string head, tail;
  for (std::size_t i = 0; i < glyphs.size() && glyphs[i].columns <= head_room; ++i) {
    head.append(glyphs[i].bytes);
    head_room -= glyphs[i].columns;
  }
  for (std::size_t i = glyphs.size(); i > 0 && glyphs[i - 1].columns <= tail_room; --i) {
    tail.insert(0, glyphs[i - 1].bytes);
    tail_room -= glyphs[i - 1].columns;
  }
  return head + "…" + tail;
}

}  // namespace host
