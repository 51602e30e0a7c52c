#pragma once

// The texts of word capture, training and guessing, '$'-terminated.

#include "core/messages.h"

namespace words {

using core::MSG5;

inline constexpr char MSG9[] = "Say a word$";
inline constexpr char MSG11[] = "POS   NEG   AVG$";
inline constexpr char MSG21[] = "Was it word number 1?$";
inline constexpr char MSG22[] = "Was it word number 2?$";

}  // namespace words
