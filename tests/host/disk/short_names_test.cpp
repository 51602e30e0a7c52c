#include <gtest/gtest.h>

#include <unordered_set>

#include "host/disk/search_pattern.h"
#include "host/disk/short_names.h"

namespace {

using host::ShortNames;
using host::upper_case;
using host::whole_name;

TEST(ShortNames, WhatTheScreenShowsWhole) {
  struct Case {
    const char* host_name;
    std::optional<std::string> listed;
  };
  const Case cases[] = {
      {"take1.raw", "take1.raw"},
      {"123456789012", "123456789012"},
      {"1234567890123", std::nullopt},
      {"a b.raw", std::nullopt},
      {"\x01tone", std::nullopt},
      {"bell\x07", std::nullopt},
      {"line\nfeed", std::nullopt},
      {"caf\xc3\xa9.raw", "caf\x82.raw"},  // é is CP437 0x82
      {"\xe6\x97\xa5.raw", std::nullopt},  // CP437 has no 日
      {"\xe2\x98\xba", std::nullopt},      // ☺ is only a glyph of control byte 1
      {"\xc2\xa0x", std::nullopt},         // no-break space
      {"bad\xff", std::nullopt},           // not UTF-8
      {"a*b", std::nullopt},
      {"a?b", std::nullopt},
      {"a\\b", std::nullopt},
      {"c:x", std::nullopt},
      {"abc.", std::nullopt},
      {"$cash$.raw", "$cash$.raw"},
  };
  for (const Case& c : cases) EXPECT_EQ(whole_name(c.host_name), c.listed) << c.host_name;
}

TEST(ShortNames, AliasesInDirectoryOrder) {
  const std::pair<const char*, const char*> directory[] = {
      {"take1.raw", "take1.raw"},
      {"TAKE1.RAW", "TAKE1~1.RAW"},  // a case twin
      {"a very long name.wave", "AVERYL~1.WAV"},
      {"a very long name 2.wave", "AVERYL~2.WAV"},
      {"AVERYL~1.WAV", "AVERYL~3.WAV"},  // a real name an alias holds already
      {"x y", "XY~1"},
      {"\x01\x02", "~1"},
      {"caf\xc3\xa9 cr\xc3\xa8me.raw", "CAFCRM~1.RAW"},
      {"Take1.Raw", "TAKE1~2.RAW"},
      {"TAKE1~3.RAW", "TAKE1~3.RAW"},  // no earlier name holds it
      {"take1 .raw", "TAKE1~4.RAW"},
  };
  ShortNames names;
  for (auto [host_name, listed] : directory) EXPECT_EQ(names.listed_name(host_name), listed);
}

TEST(ShortNames, ThousandsOfLongNamesGetDistinctAliasesThatReadBackWhole) {
  ShortNames names;
  std::unordered_set<std::string> seen;
  for (int i = 0; i < 20000; ++i) {
    std::string host_name = i % 2 == 0   ? "recording number " + std::to_string(i) + ".wav"
                            : i % 4 == 1 ? "Rec" + std::to_string(i % 100)
                                         : "REC" + std::to_string(i % 100);
    std::string listed = names.listed_name(host_name);
    ASSERT_EQ(whole_name(listed), listed) << host_name;
    ASSERT_TRUE(seen.insert(upper_case(listed)).second) << host_name << " as " << listed;
  }
  EXPECT_TRUE(seen.contains("RE~10000.WAV"));
}

}  // namespace
