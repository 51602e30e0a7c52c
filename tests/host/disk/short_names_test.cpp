/*
 * Checks how host file names become the 8.3 names a DOS screen can show. whole_name passes a name
 * through, converted to CP437, or returns nothing when it does not fit; listed_names then gives
 * such files an alias with a number after a tilde. Aliases depend on the whole folder, so these
 * tests hand over complete entry lists and compare entire results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>

#include "host/disk/search_pattern.h"
#include "host/disk/short_names.h"

namespace {

using host::DirectoryEntry;
using host::listed_names;
using host::upper_case;
using host::whole_name;

TEST(ShortNames, WhatTheScreenShowsWhole) {
  struct Case {
    const char* host_name;
    // Holds no value when the name cannot be shown whole and needs an alias.
    std::optional<std::string> listed;
  };
  const Case cases[] = {
      {"take1.raw", "take1.raw"},
      {"12345678.123", "12345678.123"},
      {"123456789012", std::nullopt},  // a DOS name is 8.3
      {"123456789", std::nullopt},
      {"a.raws", std::nullopt},
      {"a.b.c", std::nullopt},
      {".raw", std::nullopt},
      {"TAKE1~3.RAW", "TAKE1~3.RAW"},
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

// Marks every entry as a plain file; the folder entry in the next test has both flags the other
// way round.
std::vector<DirectoryEntry> files(const std::vector<std::string>& names) {
  std::vector<DirectoryEntry> entries;
  for (const std::string& name : names) entries.push_back({name, false, true});
  return entries;
}

// No alias equals a name of the folder or another listed name, and the
// folder's own order changes none of them.
TEST(ShortNames, AliasesMissEveryNameOfTheFolderWhateverItsOrder) {
  // Aliases are handed out in byte order of the host names, skipping numbers in use. "a very long
  // name 2.wave" precedes "a very long name.wave" because a space sorts before a dot; AVERYL~1.WAV
  // is a real file, so they get ~2 and ~3. For "x y", one file and one folder hold ~1 and ~2,
  // which leaves XY~3.
  std::vector<std::pair<std::string, std::string>> folder = {
      {"take1.raw", "TAKE1~4.RAW"},  // TAKE1.RAW comes first in byte order
      {"TAKE1.RAW", "TAKE1.RAW"},
      {"a very long name.wave", "AVERYL~3.WAV"},
      {"a very long name 2.wave", "AVERYL~2.WAV"},
      {"AVERYL~1.WAV", "AVERYL~1.WAV"},  // a real name: no alias takes it
      {"x y", "XY~3"},
      {"XY~1", "XY~1"},
      {"\x01\x02", "~1"},
      {"caf\xc3\xa9 cr\xc3\xa8me.raw", "CAFCRM~1.RAW"},
      {"Take1.Raw", "TAKE1~1.RAW"},
      {"TAKE1~3.RAW", "TAKE1~3.RAW"},
      {"take1 .raw", "TAKE1~2.RAW"},
  };
  // The fixed seed makes a failing order come up again on the next run.
  std::mt19937 shuffler(23);
  for (int order = 0; order < 5; ++order) {
    std::vector<DirectoryEntry> entries;
    for (const auto& [name, listed] : folder) entries.push_back({name, false, true});
    entries.push_back({"XY~2", true, false});  // a folder's name is no alias either
    std::vector<std::string> listed = listed_names(entries);
    // Results stand in the order of the entries, so the index alone pairs each alias with its host
    // name.
    for (std::size_t i = 0; i < folder.size(); ++i)
      EXPECT_EQ(listed[i], folder[i].second) << folder[i].first;
    EXPECT_EQ(listed.back(), "");
    std::shuffle(folder.begin(), folder.end(), shuffler);
  }
}

TEST(ShortNames, ThousandsOfLongNamesGetDistinctAliasesThatReadBackWhole) {
  std::vector<std::string> names;
  // Even numbers give 10000 long names that compete for one stem. Odd numbers give names of at
  // most eight characters, such as Rec19997, which need no alias and differ in their digits even
  // when case is ignored.
  for (int i = 0; i < 20000; ++i)
    names.push_back(i % 2 == 0   ? "recording number " + std::to_string(i) + ".wav"
                    : i % 4 == 1 ? "Rec" + std::to_string(i)
                                 : "REC" + std::to_string(i));
  std::vector<std::string> listed = listed_names(files(names));
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(whole_name(listed[i]), listed[i]) << names[i];
    // Compared in upper case, because DOS would take two names that differ only in case for the
    // same file.
    ASSERT_TRUE(seen.insert(upper_case(listed[i])).second) << names[i] << " as " << listed[i];
  }
  // The stem shrinks as the number grows, from RECORD~1 to RE~10000, so that stem, tilde and
  // digits stay within eight characters.
  EXPECT_TRUE(seen.contains("RE~10000.WAV"));
}

}  // namespace
