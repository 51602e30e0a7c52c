#pragma once

// The directory browser's own text, '$'-terminated.

namespace files {

inline constexpr char MSG16[] =
    "D - Delete File  CR - Load File  P - Change Path\r\nM - Return to menu$";

}  // namespace files
