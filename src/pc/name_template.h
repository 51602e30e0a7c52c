#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

// A file name as DOS's searches and control blocks hold it: 8 name and 3
// extension places, padded with blanks, upper case, a '*' filling the rest
// of its part with '?'. Given the name part of a path only.
using NameTemplate = std::array<std::uint8_t, 11>;
NameTemplate name_template(std::string_view name);

// Whether a name's template fits a pattern's: each '?' place takes any
// character, a blank included; every other place must be the same.
bool fits_template(const NameTemplate& pattern, const NameTemplate& name);

}  // namespace pc
