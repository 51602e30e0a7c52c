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

// Whether `name` matches `pattern` without regard to case: `*` matches any
// run of characters, `?` any one, and a trailing ".*" also matches a name
// without a dot, so "*.*" matches every name.
bool matches_pattern(std::string_view pattern, std::string_view name);

// Whether the pattern names one file only: it holds no wildcard.
bool names_one_file(std::string_view pattern);

// The listing's order: the byte order of the upper-case forms.
bool listed_before(std::string_view a, std::string_view b);

}  // namespace host
