#include "host/disk/short_names.h"

#include "host/disk/search_pattern.h"
#include "host/text/cp437.h"

namespace host {

namespace {

constexpr std::size_t stem_length = 6, base_length = 8, extension_length = 3;
constexpr std::uint8_t no_break_space = 0xFF;

bool reads_back(std::uint8_t code) {
  constexpr std::string_view special = " *?\\/:";
  return code != no_break_space && special.find(static_cast<char>(code)) == std::string_view::npos;
}

// The letters, digits, '_' and '-' of a piece of a host name, upper case.
std::string alias_letters(std::string_view piece, std::size_t most) {
  std::string letters;
  for (char c : upper_case(piece)) {
    bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (kept && letters.size() < most) letters += c;
  }
  return letters;
}

}  // namespace

std::optional<std::string> whole_name(std::string_view host_name) {
  std::string cp437;
  for (std::size_t at = 0; at < host_name.size();) {
    std::optional<char32_t> c = next_utf8(host_name, at);
    if (!c) return std::nullopt;
    std::optional<std::uint8_t> code = unicode_to_cp437(*c);
    if (!code || !reads_back(*code) || cp437.size() == longest_listed_name) return std::nullopt;
    cp437 += static_cast<char>(*code);
  }
  if (cp437.empty() || cp437.back() == '.') return std::nullopt;
  return cp437;
}

std::string ShortNames::listed_name(std::string_view host_name) {
  std::optional<std::string> whole = whole_name(host_name);
  std::string listed = (whole && !taken_.contains(upper_case(*whole))) ? *whole : alias(host_name);
  taken_.insert(upper_case(listed));
  return listed;
}

std::string ShortNames::alias(std::string_view host_name) {
  std::size_t dot = host_name.rfind('.');
  bool has_extension = dot != std::string_view::npos && dot > 0;
  std::string stem =
      alias_letters(host_name.substr(0, has_extension ? dot : host_name.size()), stem_length);
  std::string extension =
      has_extension ? alias_letters(host_name.substr(dot + 1), extension_length) : "";
  std::string suffix = extension.empty() ? "" : "." + extension;
  unsigned& number = next_number_.try_emplace(stem + suffix, 1).first->second;
  for (;; ++number) {
    std::string tail = "~" + std::to_string(number);
    std::string candidate =
        stem.substr(0, base_length - std::min(tail.size(), base_length)) + tail + suffix;
    if (!taken_.contains(candidate)) {
      ++number;
      return candidate;
    }
  }
}

}  // namespace host
