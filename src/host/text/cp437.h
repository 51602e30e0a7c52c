#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The glyph the PC shows for a character code.
char32_t cp437_to_unicode(std::uint8_t code);
// The character code of a printable Unicode character, where CP437 has it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);

void append_utf8(std::string& out, char32_t c);
// The length of the UTF-8 sequence a byte begins; 0 when no sequence begins with it.
std::size_t utf8_length(unsigned char lead);
// Decodes the character at `at` and moves past it; nullopt for a malformed sequence.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& at);

}  // namespace host
