// The layers as one table: every `#include "folder/..."` under src/ must be
// an edge the table allows, so that an arrow running back up fails here at
// once, with its file and line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Who may include whom. A folder is a program layer or a host room; an
// entry that names a header allows that one header only (the sideways
// uses: a subsystem calling another's named routine). Every folder may
// include its own headers.
const std::map<std::string, std::set<std::string>> allowed = {
    {"pc", {}},
    {"console", {"pc"}},
    {"core", {"console", "pc"}},
    {"sampling", {"core", "console", "pc", "scope/scope.h"}},
    {"files",
     {"core", "console", "pc", "sampling/playback.h", "sampling/recording.h",
      "sampling/sample_periods.h"}},
    {"scope", {"core", "console", "pc"}},
    {"words", {"core", "console", "pc", "sampling/capture.h"}},
    {"menu", {"core", "console", "pc", "sampling", "files", "scope", "words"}},
    {"host/text", {}},
    {"host/paths", {}},
    {"host/io", {}},
    {"host/keys", {"host/text", "host/paths", "pc"}},
    {"host/streams", {"host/text", "host/paths", "host/io", "pc"}},
    {"host/sound", {"pc"}},
    {"host/disk", {"host/text", "host/streams", "host/io", "pc"}},
    {"host/terminal", {"host/text", "host/keys", "pc"}},
    {"host/app",
     {"host/text", "host/keys", "host/paths", "host/io", "host/streams", "host/sound", "host/disk",
      "host/terminal", "menu", "core/program.h", "sampling/sample_periods.h", "pc"}},
    {"main", {"host/app"}},
};

// The folder a path under src/ belongs to: "host/sound" for a host room,
// "sampling" for a program layer, "main" for a file at the top.
std::string folder_of(const std::string& path) {
  auto slash = path.find('/');
  if (slash == std::string::npos) return "main";
  std::string top = path.substr(0, slash);
  if (top != "host") return top;
  auto second = path.find('/', slash + 1);
  return second == std::string::npos ? path : path.substr(0, second);
}

struct Include {
  std::string file;  // relative to src/
  int line;
  std::string header;
};

// "" when the include is allowed, else what is wrong with it.
std::string check(const Include& include) {
  std::string from = folder_of(include.file), to = folder_of(include.header);
  if (from == to) return "";
  auto rules = allowed.find(from);
  if (rules == allowed.end()) return "folder " + from + " is not in the table";
  if (rules->second.contains(to) || rules->second.contains(include.header)) return "";
  return include.file + ":" + std::to_string(include.line) + ": " + from + " may not include " +
         include.header;
}

// The header of a line `#include "folder/name.h"`, if the line is one.
std::optional<std::string> quoted_include(const std::string& line) {
  constexpr std::string_view directive = "#include \"";
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line.compare(start, directive.size(), directive) != 0)
    return std::nullopt;
  start += directive.size();
  std::size_t end = line.find('"', start);
  if (end == std::string::npos) return std::nullopt;
  std::string header = line.substr(start, end - start);
  if (header.find('/') == std::string::npos) return std::nullopt;
  return header;
}

std::vector<Include> includes_under(const fs::path& src) {
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream in(entry.path());
    int number = 0;
    for (std::string text; std::getline(in, text);) {
      ++number;
      if (std::optional<std::string> header = quoted_include(text))
        found.push_back({fs::relative(entry.path(), src).string(), number, *header});
    }
  }
  return found;
}

TEST(IncludeTable, EveryIncludeUnderSrcIsAnAllowedEdge) {
  const fs::path src = fs::path(__FILE__).parent_path().parent_path().parent_path() / "src";
  std::vector<Include> includes = includes_under(src);
  ASSERT_GT(includes.size(), 100u) << "no sources found under " << src;
  for (const Include& include : includes) EXPECT_EQ(check(include), "");
}

TEST(IncludeTable, ABackArrowOrAnUnnamedSidewaysUseIsReportedWithItsPlace) {
  const struct {
    Include include;
    std::string problem;
  } cases[] = {
      {{"pc/clock.cpp", 7, "menu/main_menu.h"},
       "pc/clock.cpp:7: pc may not include menu/main_menu.h"},
      {{"console/status.h", 3, "core/program.h"},
       "console/status.h:3: console may not include core/program.h"},
      {{"words/get_word.cpp", 5, "sampling/playback.h"},
       "words/get_word.cpp:5: words may not include sampling/playback.h"},
      {{"host/disk/host_disk.cpp", 9, "host/sound/sound_output.h"},
       "host/disk/host_disk.cpp:9: host/disk may not include host/sound/sound_output.h"},
      {{"scope/line.cpp", 2, "host/text/cp437.h"},
       "scope/line.cpp:2: scope may not include host/text/cp437.h"},
      {{"words/get_word.cpp", 4, "sampling/capture.h"}, ""},
      {{"host/sound/sound_input.cpp", 1, "host/sound/sound_input.h"}, ""},
      {{"main.cpp", 6, "host/app/app.h"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.include), c.problem) << c.include.file;
}

}  // namespace
