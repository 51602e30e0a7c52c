/*
 * Compares and orders DOS names by folding ASCII letters to upper case, and leaves wildcard
 * matching to the templates of pc/name_template.h. The functions keep no state.
 */
#include "host/disk/search_pattern.h"

#include <algorithm>

#include "pc/name_template.h"

namespace host {

char upper_case(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_case(std::string_view name) {
  std::string upper_name(name);
  for (char& c : upper_name) c = upper_case(c);
  return upper_name;
}

bool equal_without_case(std::string_view a, std::string_view b) {
  // Both ends are given, so names of different lengths are unequal and neither is read past its
  // end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upper_case(x) == upper_case(y); });
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
  return pc::fits_template(pc::name_template(pattern), pc::name_template(name));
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
  // Names that differ only in case fall through to their own bytes, so "A.TXT" comes before
  // "a.txt" and the order does not depend on how the names arrived.
  if (upper_a != upper_b) return less(upper_a, upper_b);
  return less(a, b);
}

}  // namespace host
