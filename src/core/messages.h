#pragma once

// Texts that more than one subsystem prints, '$'-terminated.

namespace core {

inline constexpr char MSG5[] = "Recording ....$";
inline constexpr char MSG7[] = "Playing back ....$";

}  // namespace core
