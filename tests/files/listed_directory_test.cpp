/*
 * Checks that put_in_listed_directory sets the directory part of a pattern, up to its last colon,
 * slash or backslash, before a listed name, working on plain 41-byte buffers.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "files/listed_directory.h"

namespace {

// The initializer sets byte 0 and zeroes the rest, so text of up to 38 characters, copied in from
// byte 2, ends in a zero.
std::array<std::uint8_t, 41> name_buffer(const std::string& text) {
  std::array<std::uint8_t, 41> buffer{19};
  std::copy(text.begin(), text.end(), buffer.begin() + 2);
  return buffer;
}

std::string text_of(const std::array<std::uint8_t, 41>& buffer) {
  return reinterpret_cast<const char*>(buffer.data() + 2);
}

TEST(ListedDirectory, TheNameGoesWhereThePatternLooked) {
  struct Case {
    const char* pattern;
    const char* name;
    const char* named;
  };
  const Case cases[] = {
      {"*.*", "TAKE.RAW", "TAKE.RAW"},
      {"B:*.RAW", "TAKE.RAW", "B:TAKE.RAW"},
      {"C:\\SUB\\*.*", "TAKE.RAW", "C:\\SUB\\TAKE.RAW"},
      {"sub/deeper/t*", "take", "sub/deeper/take"},
      {"\\*.*", "A", "\\A"},
      {"C:\\SUB\\*.*", "", ""},  // an empty cell names no file anywhere
      {"C:\\A\\B\\C\\D\\E\\*.*", "123456789012", "C:\\A\\B\\C\\D\\E\\123456789012"},
  };
  for (const Case& c : cases) {
    auto name = name_buffer(c.name);
    files::put_in_listed_directory(name, name_buffer(c.pattern));
    EXPECT_EQ(text_of(name), c.named) << c.pattern;
    EXPECT_EQ(name[0], 19);
    EXPECT_EQ(name[40], 0);
  }
}

TEST(ListedDirectory, ANameThatWouldNotFitStaysAsItIs) {
  auto name = name_buffer("123456789012");
  // The directory part is 31 characters and the name 12; the 39 bytes from byte 2 on cannot hold
  // 43.
  auto pattern = name_buffer(std::string(30, 'D') + "\\*");
  files::put_in_listed_directory(name, pattern);
  EXPECT_EQ(text_of(name), "123456789012");
}

}  // namespace
