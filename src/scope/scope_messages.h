#pragma once

// The view's own texts, '$'-terminated.

namespace scope {

inline constexpr char MSG24[] =
    "Cursor X:       Value:        Delta Time:\r\nCursor O:       Value:        Delta Voltage:$";

}  // namespace scope
