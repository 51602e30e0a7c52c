#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "menu/dispatch_table.h"
#include "menu/menu_screen.h"

namespace {

// The command keys the menu's own text lists in its command rows: a token
// of one character ("p"), one followed by dots ("x...."), or a pair ("+/-").
std::set<char> keys_listed_by_the_menu() {
  std::string text(menu::MENU);
  std::set<char> keys;
  std::size_t row_start = 0;
  for (int row = 0; row_start < text.size(); ++row) {
    std::size_t end = text.find("\r\n", row_start);
    if (end == std::string::npos) end = text.find('$', row_start);
    std::string line = text.substr(row_start, end - row_start);
    row_start = end + 2;
    if (row < 7) continue;  // the banner and the status labels
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (word[0] == '.') continue;  // the leaders between key and name
      bool dots_after = std::all_of(word.begin() + 1, word.end(), [](char c) { return c == '.'; });
      if (dots_after) keys.insert(word[0]);
      if (word.size() == 3 && word[1] == '/') keys.insert({word[0], word[2]});
    }
  }
  return keys;
}

TEST(DispatchTable, EveryListedCommandHasARowAndEveryRowIsListed) {
  std::set<char> listed = keys_listed_by_the_menu();
  ASSERT_EQ(listed.size(), 28u) << "the menu's command rows were not read";
  // The 256-sample window moves are the shifted forms of their digits.
  const std::pair<char, char> shifted[] = {{'#', '3'}, {'$', '4'}, {'&', '7'}, {'*', '8'}};
  std::set<char> rows;
  for (const menu::Command& command : menu::commands()) {
    char key = static_cast<char>(command.key);
    EXPECT_TRUE(rows.insert(key).second) << "two rows for " << key;
    auto base = std::find_if(std::begin(shifted), std::end(shifted),
                             [key](auto pair) { return pair.first == key; });
    char listed_as = base != std::end(shifted) ? base->second : key;
    EXPECT_TRUE(listed.contains(listed_as)) << key << " has a row but the menu does not list it";
  }
  for (char key : listed) EXPECT_TRUE(rows.contains(key)) << key << " is listed but has no row";
}

TEST(DispatchTable, OnlyTheLeavingCommandsLeave) {
  for (const menu::Command& command : menu::commands())
    EXPECT_EQ(command.then == menu::Then::leave, command.key == 'q' || command.key == 'x')
        << command.key;
}

}  // namespace
