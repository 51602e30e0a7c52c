// The README's list of options is the one --help prints from the table.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/app/option_table.h"

namespace {

std::string readme() {
  std::ifstream in(QUILLMERE_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OptionList, TheReadmeListsTheOptionsAsHelpDoes) {
  const std::string text = readme();
  const std::string start = "```\nusage: quillmere";
  std::size_t begin = text.find(start);
  ASSERT_NE(begin, std::string::npos) << "no usage block in README.md";
  begin += 4;
  std::size_t end = text.find("```", begin);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(text.substr(begin, end - begin), host::usage_text())
      << "README.md's option list differs from --help: paste in `quillmere --help`";
}

// Every option of the table is found by its names, and --help shows each
// with its value.
TEST(OptionList, EveryOptionIsFoundAndShown) {
  const std::string usage = host::usage_text();
  for (const host::OptionSpec& option : host::option_table()) {
    EXPECT_EQ(host::find_option(option.name), &option);
    if (!option.short_name.empty()) {
      EXPECT_EQ(host::find_option(option.short_name), &option);
    }
    std::string shown = std::string(option.name);
    if (!option.value.empty()) shown += "=" + std::string(option.value);
    EXPECT_NE(usage.find(shown), std::string::npos) << shown;
  }
}

}  // namespace
