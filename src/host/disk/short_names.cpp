#include "host/disk/short_names.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "host/disk/search_pattern.h"
#include "host/text/cp437.h"

namespace host {

namespace {

constexpr std::size_t stem_length = 6, base_length = 8, extension_length = 3;
constexpr std::uint8_t no_break_space = 0xFF;

bool reads_back(std::uint8_t code) {
  constexpr std::string_view special = " *?\\/:";
  return code >= 0x20 && code != no_break_space &&
         special.find(static_cast<char>(code)) == std::string_view::npos;
}

bool dos_shaped(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return !name.empty() && name.size() <= base_length;
  std::size_t extension = name.size() - dot - 1;
  return dot >= 1 && dot <= base_length && extension >= 1 && extension <= extension_length &&
         name.find('.', dot + 1) == std::string_view::npos;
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

// Hands out aliases: STEM~N.EXT with the lowest free N above the last one
// its stem took. Stems that agree as far as an alias of N's length shows
// them share one count, so that no number is tried twice.
class Aliases {
 public:
  explicit Aliases(std::unordered_set<std::string> taken) : taken_(std::move(taken)) {}

  std::string alias(std::string_view host_name) {
    std::size_t dot = host_name.rfind('.');
    bool has_extension = dot != std::string_view::npos && dot > 0;
    std::string stem =
        alias_letters(host_name.substr(0, has_extension ? dot : host_name.size()), stem_length);
    std::string extension =
        has_extension ? alias_letters(host_name.substr(dot + 1), extension_length) : "";
    std::string suffix = extension.empty() ? "" : "." + extension;
    unsigned& next_of_stem = next_[stem + suffix];
    for (unsigned number = std::max(next_of_stem, 1u);; ++number) {
      std::string tail = "~" + std::to_string(number);
      std::string shown_stem = stem.substr(0, base_length - std::min(tail.size(), base_length));
      unsigned& untried = untried_[shown_stem + suffix + "~" + std::to_string(tail.size())];
      std::string candidate = shown_stem + tail + suffix;
      if (untried > number) {
        number = untried - 1;
        continue;
      }
      untried = number + 1;
      if (!taken_.contains(candidate)) {
        next_of_stem = number + 1;
        return candidate;
      }
    }
  }

 private:
  std::unordered_set<std::string> taken_;              // upper-case forms an alias may not take
  std::unordered_map<std::string, unsigned> untried_;  // by shown stem, extension, N's length
  std::unordered_map<std::string, unsigned> next_;     // by whole stem and extension
};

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
  if (!dos_shaped(cp437)) return std::nullopt;
  return cp437;
}

std::vector<std::string> listed_names(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> listed(entries.size());
  // Only a name with a '~' can be an alias; those are all an alias must miss.
  std::unordered_set<std::string> taken;
  for (const DirectoryEntry& entry : entries)
    if (entry.name.find('~') != std::string::npos) taken.insert(upper_case(entry.name));
  // Whole forms first: of names alike but for case, the first in byte order.
  std::unordered_map<std::string, std::size_t> owner_of_form;
  std::vector<std::size_t> aliased;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].is_normal_file) continue;
    std::optional<std::string> whole = whole_name(entries[i].name);
    if (!whole) {
      aliased.push_back(i);
      continue;
    }
    listed[i] = std::move(*whole);
    auto [owner, first] = owner_of_form.try_emplace(upper_case(listed[i]), i);
    if (!first && entries[i].name < entries[owner->second].name) owner->second = i;
  }
  for (const auto& [form, owner] : owner_of_form)
    if (form.find('~') != std::string::npos) taken.insert(form);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (listed[i].empty() || owner_of_form.at(upper_case(listed[i])) == i) continue;
    listed[i].clear();
    aliased.push_back(i);
  }
  // Then aliases, in the byte order of the names, so that no order of the
  // folder's own changes them.
  std::sort(aliased.begin(), aliased.end(),
            [&](std::size_t a, std::size_t b) { return entries[a].name < entries[b].name; });
  Aliases aliases(std::move(taken));
  for (std::size_t i : aliased) listed[i] = aliases.alias(entries[i].name);
  return listed;
}

}  // namespace host
