#pragma once

// The texts of the disk files, '$'-terminated.

namespace files {

inline constexpr char MSG2[] = "Enter File name  Drive:\\path\\filename$";

// DOS's error messages, by the code of the call that failed.
inline constexpr char ERR1[] = "Invalid function was called$";
inline constexpr char ERR2[] = "File not found$";
inline constexpr char ERR3[] = "Path not found$";
inline constexpr char ERR4[] = "Too many files open$";
inline constexpr char ERR5[] = "Access denied$";
inline constexpr char ERR6[] = "Invalid handle$";
// A disk that took fewer bytes than it was given.
inline constexpr char ERR7[] = "Insufficient disk space$";

}  // namespace files
