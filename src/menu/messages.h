#pragma once

// The main menu's own texts, '$'-terminated.

namespace menu {

inline constexpr char MSG8[] = "Select A/D Channel to read (1,2)$";
inline constexpr char ERR1[] = "Invalid function was called$";

}  // namespace menu
