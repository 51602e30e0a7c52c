#pragma once

#include <array>
#include <cstdint>

namespace host {

// The header of an 8-bit unsigned mono WAV file whose data chunk holds
// `data_bytes`: the RIFF header, a 28-byte chunk that is JUNK in a plain
// WAV file and ds64 (the 64-bit sizes) once the RIFF size passes
// `riff_limit` and the file becomes RF64, fmt, and the data chunk's header.
// The data follows it at once.
inline constexpr std::size_t wav_header_bytes = 80;
inline constexpr std::uint64_t plain_wav_limit = 0xFFFFFFFF;  // the largest plain RIFF size

// `riff_bytes` is the RIFF size: the header's 72 bytes after the RIFF
// chunk's own 8, the data, and a pad byte after odd data once it is there.
std::array<std::uint8_t, wav_header_bytes> wav_header(std::uint32_t rate_hz,
                                                      std::uint64_t data_bytes,
                                                      std::uint64_t riff_bytes,
                                                      std::uint64_t riff_limit = plain_wav_limit);

inline constexpr std::uint64_t wav_riff_overhead = wav_header_bytes - 8;

}  // namespace host
