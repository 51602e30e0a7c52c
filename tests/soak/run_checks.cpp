/*
 * Reads back what a run left on disk and says what is wrong with it. A screen dump is told apart
 * by its first bytes: a PNG signature sends it to libpng, and the rest is taken apart as lines of
 * text. The sound checks walk their file from front to back and hand one figure back through a
 * reference. These file checks stop at the first fault, while a pair of tree snapshots, one from
 * before and one from after, is compared by path and gives the full list of differences.
 */
#include "soak/run_checks.h"

#include <png.h>

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include "host/text/cp437.h"

namespace soak {

namespace {
namespace fs = std::filesystem;

// Binary mode keeps line breaks as they are in the file. A file that does not open gives an empty
// string, which the format checks then report as a fault.
std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The views point into the caller's text, which must outlive them. A closing line break adds no
// line of its own: "a\nb\n" gives two lines, and "a\n\n" gives "a" and an empty one.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

const std::set<char32_t>& pc_glyphs() {
  static const std::set<char32_t> glyphs = [] {
    std::set<char32_t> all;
    for (int code = 0; code < 256; ++code)
      all.insert(host::cp437_to_unicode(static_cast<std::uint8_t>(code)));
    return all;
  }();
  return glyphs;
}

// Counts glyphs rather than bytes, since a character beyond ASCII takes two or more bytes in
// UTF-8. The loop relies on next_utf8 to move `at` past what it decodes.
std::string check_text_row(std::string_view row, int number) {
  std::size_t at = 0, glyphs = 0;
  while (at < row.size()) {
    std::optional<char32_t> c = host::next_utf8(row, at);
    if (!c) return "row " + std::to_string(number) + " is not UTF-8";
    if (!pc_glyphs().contains(*c))
      return "row " + std::to_string(number) + " holds a character the PC cannot show";
    ++glyphs;
  }
  if (glyphs != 80)
    return "row " + std::to_string(number) + " has " + std::to_string(glyphs) + " glyphs";
  return "";
}

std::string check_text_dump(std::string_view text) {
  // Looked at first because lines_of gives the same lines with or without the last line break.
  if (!text.ends_with('\n')) return "the text dump does not end with a line break";
  std::vector<std::string_view> lines = lines_of(text);
  // 25 text rows, the empty line, 25 attribute rows and the cursor line make 52, so the fixed
  // indexes below (0 to 24, 25, 26 to 50 and 51) all exist once this has passed.
  if (lines.size() != 52) return "the text dump has " + std::to_string(lines.size()) + " lines";
  for (int row = 0; row < 25; ++row)
    if (std::string why = check_text_row(lines[row], row); !why.empty()) return why;
  if (!lines[25].empty()) return "no empty line after the text rows";
  for (int row = 0; row < 25; ++row) {
    std::string_view hex = lines[26 + row];
    if (hex.size() != 160 || hex.find_first_not_of("0123456789ABCDEF") != std::string_view::npos)
      return "attribute row " + std::to_string(row) + " is not 160 hex digits";
  }
  int cursor_row = -1, cursor_column = -1, consumed = 0;
  char shape[5] = {};
  // sscanf needs a terminating zero, which a view into the dump does not have at the end of its
  // line.
  std::string cursor(lines[51]);
  // %n stores how many characters were read and does not count as a conversion, hence 3. Comparing
  // it with the line's length refuses anything after the shape, and strlen refuses a shape of
  // fewer than four digits.
  if (std::sscanf(cursor.c_str(), "cursor %d %d shape %4[0-9A-F]%n", &cursor_row, &cursor_column,
                  shape, &consumed) != 3 ||
      static_cast<std::size_t>(consumed) != cursor.size() || std::strlen(shape) != 4)
    return "the cursor line reads '" + cursor + "'";
  if (cursor_row < 0 || cursor_row > 255 || cursor_column < 0 || cursor_column > 255)
    return "the cursor line reads '" + cursor + "'";
  return "";
}

std::string check_png(const fs::path& dump) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, dump.c_str()))
    return std::string("not a readable PNG: ") + image.message;
  if (image.width != 640 || image.height != 200) {
    // A successful begin leaves libpng holding its reading state, which finish_read would release,
    // so leaving before that has to free it here.
    png_image_free(&image);
    return "the PNG is " + std::to_string(image.width) + "x" + std::to_string(image.height);
  }
  // Has to be set before PNG_IMAGE_SIZE is used, which works from it: one gray byte a pixel makes
  // 640 * 200 = 128000 bytes.
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    return std::string("the PNG's pixels do not read: ") + image.message;
  for (png_byte p : pixels)
    if (p != 0 && p != 0xFF) return "a PNG pixel neither lit nor dark";
  return "";
}

// Starts at the highest byte and shifts down to the lowest: 40 1F 00 00 gives 0x1F40, which is
// 8000. The caller must know that `width` bytes follow `at`.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}
}  // namespace

std::string check_screen_dump(const fs::path& dump) {
  std::string bytes = slurp(dump);
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return check_png(dump);
  return check_text_dump(bytes);
}

std::string check_wav(const fs::path& wav, int rate_hz, std::uint64_t& frames) {
  std::string bytes = slurp(wav);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return "no RIFF WAVE header";
  // The RIFF size leaves out the tag and the size field themselves, 8 bytes: a file of 8044 bytes
  // has to say 8036.
  if (little_endian(bytes, 4, 4) != bytes.size() - 8)
    return "the RIFF size says " + std::to_string(little_endian(bytes, 4, 4) + 8) +
           " bytes, the file has " + std::to_string(bytes.size());
  bool format_seen = false, data_seen = false;
  for (std::size_t at = 12; at < bytes.size();) {
    if (at + 8 > bytes.size()) return "a chunk header cut short";
    std::string id = bytes.substr(at, 4);
    // Held in 64 bits so that adding a size near 4 GB to `body` does not wrap round and pass the
    // check below.
    std::uint64_t size = little_endian(bytes, at + 4, 4);
    std::size_t body = at + 8;
    if (body + size > bytes.size())
      return "chunk " + id + " says " + std::to_string(size) + " bytes, " +
             std::to_string(bytes.size() - body) + " follow";
    if (id == "fmt ") {
      if (size < 16) return "a short fmt chunk";
      // Offsets within the fmt body: 0 is the format tag (1 for PCM), 2 the channels, 4 the sample
      // rate and 14 the bits per sample. The test for 16 bytes above makes all of them readable.
      if (little_endian(bytes, body, 2) != 1 || little_endian(bytes, body + 2, 2) != 1 ||
          little_endian(bytes, body + 4, 4) != static_cast<std::uint32_t>(rate_hz) ||
          little_endian(bytes, body + 14, 2) != 8)
        return "not 8-bit mono PCM at " + std::to_string(rate_hz) + " Hz";
      format_seen = true;
    } else if (id == "data") {
      if (!format_seen) return "data before fmt";
      // One channel of 8 bits makes a frame one byte, so the byte count is the frame count.
      frames = size;
      data_seen = true;
    }
    // RIFF pads a chunk of odd length to an even one without counting the pad: 101 bytes of body
    // move `at` on by 102.
    at = body + size + (size & 1);
  }
  if (!data_seen) return "no data chunk";
  return "";
}

std::string check_da_log(const fs::path& log, double clock_hz, std::uint64_t& last_cycle) {
  std::string text = slurp(log);
  std::vector<std::string_view> lines = lines_of(text);
  if (!text.ends_with('\n')) return "the D/A log's last line is cut short";
  char header[64];
  // No decimals are printed, so a clock of 4772727.0 expects "# clock 4772727".
  std::snprintf(header, sizeof header, "# clock %.0f", clock_hz);
  if (lines.empty() || lines[0] != header)
    return "the D/A log does not start with '" + std::string(header) + "'";
  last_cycle = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    std::uint64_t cycle = 0;
    unsigned value = 0;
    auto [after_cycle, e1] = std::from_chars(line.data(), line.data() + line.size(), cycle);
    // The end is tested before the character is read, as a line that holds just a number leaves
    // after_cycle at the end of the view.
    bool good = e1 == std::errc{} && after_cycle < line.data() + line.size() && *after_cycle == ' ';
    if (good) {
      // from_chars skips no spaces, and `end` must be the line's end, so a second space or
      // trailing text makes the line bad.
      auto [end, e2] = std::from_chars(after_cycle + 1, line.data() + line.size(), value);
      good = e2 == std::errc{} && end == line.data() + line.size() && value <= 255;
    }
    if (!good)
      return "D/A log line " + std::to_string(i + 1) + " reads '" + std::string(line) + "'";
    // Equal cycles pass; just a smaller one is a fault.
    if (cycle < last_cycle) return "D/A log line " + std::to_string(i + 1) + " goes back in time";
    last_cycle = cycle;
  }
  return "";
}

TreeSnapshot::TreeSnapshot(const fs::path& root, const std::vector<fs::path>& free_to_change) {
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    bool free = false;
    // Paths are compared as written, so a free folder must be spelt as the iterator spells it,
    // starting with the same `root`.
    for (const fs::path& f : free_to_change) free = free || path == f;
    std::string name = fs::relative(path, root).string();
    if (free) {
      // The folder itself stays in the map, so its removal still shows, while its contents are
      // never visited.
      entries_[name] = "folder free to change";
      it.disable_recursion_pending();
      continue;
    }
    std::ostringstream description;
    fs::file_status status = it->symlink_status();
    description << "type " << static_cast<int>(status.type()) << " permissions "
                << static_cast<int>(status.permissions());
    if (it->is_regular_file()) {
      // The hash of the contents catches a file rewritten at the same size with its time put back.
      description << " size " << it->file_size() << " written "
                  << it->last_write_time().time_since_epoch().count() << " contents "
                  << std::hash<std::string>{}(slurp(path));
    }
    entries_[name] = description.str();
  }
}

std::string TreeSnapshot::changes_in(const TreeSnapshot& after) const {
  std::string changes;
  // The first pass finds what is gone or different; new paths are not in this map and need the
  // second pass over `after`.
  for (const auto& [name, description] : entries_) {
    auto found = after.entries_.find(name);
    if (found == after.entries_.end())
      changes += name + ": gone\n";
    else if (found->second != description)
      changes += name + ": " + description + " -> " + found->second + "\n";
  }
  for (const auto& [name, description] : after.entries_)
    if (!entries_.contains(name)) changes += name + ": new\n";
  return changes;
}

}  // namespace soak
