#include "host/disk/search_pattern.h"

#include <gtest/gtest.h>

namespace {

using host::matches_pattern;

TEST(SearchPattern, WildcardsWithoutCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // As DOS: an 11-place template, '*' filling the rest of its part with
  // '?', and '?' taking a blank too.
  const Case cases[] = {
      {"*.*", "TAKE1.RAW", true},
      {"*.*", "noext", true},
      {"*.RAW", "take1.raw", true},
      {"*.raw", "take1.wav", false},
      {"T?KE1.*", "take1", true},
      {"T?KE1.*", "take12", false},
      {"A.*", "AB", false},
      {"*.", "abc", true},
      {"*.", "abc.d", false},
      {"*", "ab", true},
      {"*", "a.b", false},
      {"??", "a", true},
      {"A?.BIN", "A.BIN", true},
      {"A?.BIN", "AB.BIN", true},
      {"A?.BIN", "ABC.BIN", false},
      {"????????.???", "A.B", true},
      {"????????.???", "ABCDEFGH.IJK", true},
      {"AB*CD", "abxxcd", true},  // nothing after a star counts
      {"AB*CD", "abx.cd", false},
      {"take1.raw", "TAKE1.RAW", true},
      {"", "a", false},
      {"\x82*", "\x82t", true},
      {"\x82*", "\x90t", false},  // only ASCII letters have a case
  };
  for (const Case& c : cases)
    EXPECT_EQ(matches_pattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(SearchPattern, ListingOrderIsTheByteOrderOfTheUpperCaseForm) {
  EXPECT_TRUE(host::listed_before("az", "A_"));    // 'Z' 0x5A before '_' 0x5F, 'z' 0x7A after
  EXPECT_TRUE(host::listed_before("ZZ", "\x82"));  // CP437 above 0x7F after ASCII
  EXPECT_TRUE(host::listed_before("ABC", "abc"));  // twins by their own bytes
  EXPECT_FALSE(host::listed_before("b", "A"));
}

}  // namespace
