/*
 * Puts the pattern's drive and directory in front of a bare file name, in place within the name
 * buffer. The two buffers must be distinct, as the directory is a view into the pattern while the
 * name buffer is rewritten.
 */
#include "files/listed_directory.h"

#include <algorithm>
#include <string_view>

namespace files {

namespace {
constexpr std::size_t text_at = 2;

std::string_view text_of(std::span<const std::uint8_t> buffer) {
  std::string_view text(reinterpret_cast<const char*>(buffer.data() + text_at),
                        buffer.size() - text_at);
  // Without a zero byte, find gives npos and the text runs to the buffer's end.
  return text.substr(0, text.find('\0'));
}

// Everything up to the last directory separator, or the drive of "X:NAME".
std::string_view directory_of(std::string_view path) {
  // "C:\DATA\*.*" gives "C:\DATA\", "A:*.TXT" gives "A:", and "*.*" gives nothing.
  std::size_t end = path.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string_view{} : path.substr(0, end + 1);
}
}  // namespace

void put_in_listed_directory(std::span<std::uint8_t> name_buffer,
                             std::span<const std::uint8_t> pattern_buffer) {
  std::string_view directory = directory_of(text_of(pattern_buffer));
  std::size_t name_length = text_of(name_buffer).size();
  if (name_length == 0 || directory.empty()) return;
  // Using >= keeps a byte for the terminator: 41 bytes hold at most 38 characters of text.
  if (text_at + directory.size() + name_length >= name_buffer.size()) return;
  auto text = name_buffer.begin() + text_at;
  // Copied from the end because source and target may overlap. No zero is written, so the bytes
  // after the name must already be zero.
  std::copy_backward(text, text + name_length, text + directory.size() + name_length);
  std::copy(directory.begin(), directory.end(), text);
}

}  // namespace files
