#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// The names a directory's files are listed under. A host name is bytes
// (UTF-8 by convention); a listed name is CP437 that the PC's screen shows
// and reads back whole. Pure: no file is touched.

namespace host {

inline constexpr std::size_t longest_listed_name = 12;

// The CP437 form of a host name that the screen shows and reads back whole:
// 1 to 12 characters CP437 has, none of them a control byte, a blank, a
// no-break space or one of * ? \ / : that a DOS name or pattern reads as
// more than a letter, and no trailing dot (DOS drops it). nullopt otherwise.
std::optional<std::string> whole_name(std::string_view host_name);

// The listed names of one directory, given its normal files one by one in
// the directory's own order. A name keeps its whole form unless an earlier
// name is listed the same without regard to case; otherwise it is listed
// under an alias in 8.3 form, STEM~N.EXT, that no earlier name holds. Each
// name's listing depends only on the names before it, so a search that
// stops early lists what a full one would, and a lookup that walks the
// directory in the same order finds the same file under the same alias.
class ShortNames {
 public:
  std::string listed_name(std::string_view host_name);

 private:
  std::string alias(std::string_view host_name);

  std::unordered_set<std::string> taken_;                  // upper-case forms listed so far
  std::unordered_map<std::string, unsigned> next_number_;  // by stem and extension
};

}  // namespace host
