/*
 * Turns a file name into eleven fixed places and matches such names against patterns place by
 * place. Both sides must come from name_template, since the comparison relies on its upper case
 * and blank padding.
 */
#include "pc/name_template.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::size_t name_places = 8, extension_places = 3;

std::uint8_t upper(char c) {
  return static_cast<std::uint8_t>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
}

void put_field(std::string_view text, std::uint8_t* field, std::size_t width) {
  std::fill(field, field + width, ' ');
  for (std::size_t i = 0; i < width && i < text.size(); ++i) {
    if (text[i] == '*') {
      std::fill(field + i, field + width, '?');
      return;
    }
    field[i] = upper(text[i]);
  }
}
}  // namespace

NameTemplate name_template(std::string_view name) {
  std::size_t dot = name.find('.');
  NameTemplate places;
  put_field(name.substr(0, dot), places.data(), name_places);
  put_field(dot == std::string_view::npos ? "" : name.substr(dot + 1), places.data() + name_places,
            extension_places);
  return places;
}

bool fits_template(const NameTemplate& pattern, const NameTemplate& name) {
  return std::equal(pattern.begin(), pattern.end(), name.begin(),
                    [](std::uint8_t p, std::uint8_t n) { return p == '?' || p == n; });
}

}  // namespace pc
