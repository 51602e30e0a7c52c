#pragma once

#include <string>
#include <string_view>

// How DOS names compare: by their upper-case form, with the wildcards of a
// directory search. Names and patterns are CP437 bytes; pure functions.

namespace host {

// ASCII letters in upper case; every other byte as it is.
char upper_case(char c);
std::string upper_case(std::string_view name);

// Whether two names are the same but for the case of their letters.
bool equal_without_case(std::string_view a, std::string_view b);

// Whether a listed name (8.3) matches `pattern` as DOS matches them: both
// become 11-place templates, 8 name and 3 extension places padded with
// blanks, where the pattern's `*` fills the rest of its part with `?` and
// a `?` takes any character or a blank. Without regard to case: "*.*"
// matches every name, "*." only those without an extension.
bool matches_pattern(std::string_view pattern, std::string_view name);

// Whether the pattern names one file only: it holds no wildcard.
bool names_one_file(std::string_view pattern);

// The listing's order: the byte order of the upper-case forms.
bool listed_before(std::string_view a, std::string_view b);

}  // namespace host
