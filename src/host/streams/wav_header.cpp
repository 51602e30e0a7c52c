/*
 * Fills a zeroed array at fixed offsets. Plain and RF64 headers have the same length and chunk
 * positions, so one can replace the other at the start of a file while its data stays in place.
 */
#include "host/streams/wav_header.h"

#include <cstring>

namespace host {

namespace {
void put_tag(std::uint8_t* at, const char* tag) {
  std::memcpy(at, tag, 4);
}

// Lowest byte first on any host: a 32-bit 28 becomes 1C 00 00 00. The type sets the field's width,
// so callers name it.
template <typename Unsigned>
void put_le(std::uint8_t* at, Unsigned value) {
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
}  // namespace

std::array<std::uint8_t, wav_header_bytes> wav_header(std::uint32_t rate_hz,
                                                      std::uint64_t data_bytes,
                                                      std::uint64_t riff_bytes,
                                                      std::uint64_t riff_limit) {
  std::array<std::uint8_t, wav_header_bytes> h{};
  const bool rf64 = riff_bytes > riff_limit;
  put_tag(&h[0], rf64 ? "RF64" : "RIFF");
  // All ones tells a reader to take the size from ds64.
  put_le<std::uint32_t>(&h[4], rf64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(riff_bytes));
  put_tag(&h[8], "WAVE");
  put_tag(&h[12], rf64 ? "ds64" : "JUNK");
  // Three 64-bit sizes and a 32-bit table length, left zero, make 28 bytes and end at offset 48,
  // where fmt begins.
  put_le<std::uint32_t>(&h[16], 28);
  if (rf64) {
    put_le<std::uint64_t>(&h[20], riff_bytes);
    put_le<std::uint64_t>(&h[28], data_bytes);
    put_le<std::uint64_t>(&h[36], data_bytes);  // one byte a frame
  }
  put_tag(&h[48], "fmt ");
  put_le<std::uint32_t>(&h[52], 16);
  put_le<std::uint16_t>(&h[56], 1);  // PCM
  put_le<std::uint16_t>(&h[58], 1);  // mono
  put_le<std::uint32_t>(&h[60], rate_hz);
  put_le<std::uint32_t>(&h[64], rate_hz);  // bytes a second
  put_le<std::uint16_t>(&h[68], 1);        // bytes a frame
  put_le<std::uint16_t>(&h[70], 8);        // bits a sample
  put_tag(&h[72], "data");
  put_le<std::uint32_t>(&h[76], rf64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(data_bytes));
  return h;
}

}  // namespace host
