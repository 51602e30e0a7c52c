#pragma once

// Texts that more than one subsystem prints, '$'-terminated.

namespace core {

inline constexpr char MSG5[] = "Recording ....$";

}  // namespace core
