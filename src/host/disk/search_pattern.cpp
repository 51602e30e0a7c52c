#include "host/disk/search_pattern.h"

#include <algorithm>

namespace host {

namespace {

// Glob matching with one remembered star: on a mismatch the last star takes
// one more character, so the time is at most pattern length x name length.
bool glob(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || upper_case(pattern[p]) == upper_case(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

char upper_case(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_case(std::string_view name) {
  std::string upper_name(name);
  for (char& c : upper_name) c = upper_case(c);
  return upper_name;
}

bool equal_without_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upper_case(x) == upper_case(y); });
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
  if (glob(pattern, name)) return true;
  constexpr std::string_view any_extension = ".*";
  return pattern.ends_with(any_extension) && name.find('.') == std::string_view::npos &&
         glob(pattern.substr(0, pattern.size() - any_extension.size()), name);
}

bool names_one_file(std::string_view pattern) {
  return pattern.find_first_of("*?") == std::string_view::npos;
}

bool listed_before(std::string_view a, std::string_view b) {
  // Unsigned bytes: CP437's characters above 0x7F sort after ASCII.
  auto byte_less = [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  };
  auto less = [&](std::string_view x, std::string_view y) {
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), byte_less);
  };
  std::string upper_a = upper_case(a), upper_b = upper_case(b);
  if (upper_a != upper_b) return less(upper_a, upper_b);
  return less(a, b);
}

}  // namespace host
