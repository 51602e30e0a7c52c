#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/folder_entries.h"

// The names a folder's files are listed under. A host name is bytes (UTF-8
// by convention); a listed name is CP437 in DOS's 8.3 form, which the PC's
// screen shows and reads back whole. Pure: no file is touched.

namespace host {

inline constexpr std::size_t longest_listed_name = 12;

// The CP437 form of a host name that is already a DOS name: 1 to 8
// characters, then optionally a dot and 1 to 3 more, each one CP437 has and
// none a control byte, a blank, a no-break space or one of * ? \ / : that a
// DOS name or pattern reads as more than a letter. nullopt otherwise.
std::optional<std::string> whole_name(std::string_view host_name);

// The listed name of each entry of one folder, given the whole folder ("" for
// an entry that is not a normal file). A name keeps its whole form unless a
// name before it in byte order has the same form without regard to case;
// every other name is listed under an alias in 8.3 form, STEM~N.EXT, that
// equals no entry's name and no other listed name without regard to case.
// The result depends on what the folder holds, never on its order.
std::vector<std::string> listed_names(const std::vector<DirectoryEntry>& entries);

}  // namespace host
