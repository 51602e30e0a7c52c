#include "host/text/visible_text.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

class VisibleText : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
};

// Every byte of a name reaches the terminal as something visible: control
// bytes escaped, bytes that are not UTF-8 one by one, the rest unchanged.
TEST_F(VisibleText, EveryByteOfANameIsShownVisibly) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"speech.wav", "speech.wav"},
      {"a\rb\bc.wav", "a\\x0Db\\x08c.wav"},
      {"\x1b[2J\x7f", "\\x1B[2J\\x7F"},
      {"bad\xFF\xFEtail", "bad\\xFF\\xFEtail"},
      {"cut\xE2\x82", "cut\\xE2\\x82"},
      {"\xC2\x9B"
       "31m",
       "\\u{009B}31m"},
      {"Grüße €", "Grüße €"},
      {"\\x41", "\\x41"},  // already visible: unchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::visible_text(c.bytes), c.shown) << c.shown;
    EXPECT_EQ(host::visible_text(host::visible_text(c.bytes)), c.shown) << "twice: " << c.shown;
  }
}

// A long name keeps its start and its end; wide characters count twice.
TEST_F(VisibleText, ShortenedAndCutByColumns) {
  EXPECT_EQ(host::shortened("short.wav", 16), "short.wav");
  EXPECT_EQ(host::shortened("a-very-long-recording-name.wav", 16), "a-very-…name.wav");
  EXPECT_EQ(host::columns_of(host::shortened("a-very-long-recording-name.wav", 16)), 16);
  EXPECT_EQ(host::columns_of("日本語.wav"), 10);
  EXPECT_EQ(host::shortened("日本語日本語.wav", 9), "日本….wav");
  EXPECT_EQ(host::cut_to_columns("日本語", 5), "日本");
  EXPECT_EQ(host::cut_to_columns("input: x", 80), "input: x");
}

}  // namespace
