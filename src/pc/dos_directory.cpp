#include <algorithm>
#include <cstring>
#include <string_view>

#include "pc/dos.h"
#include "pc/name_template.h"
#include "pc/pc.h"

namespace pc {

namespace {

constexpr std::size_t longest_path = 128;
constexpr std::size_t fcb_name_end = 12;  // drive byte and 8 + 3 name
constexpr std::size_t attribute_at = 21, time_at = 22, date_at = 24, size_at = 26, name_at = 30;
constexpr std::size_t longest_name = 12;

// The name part of a path as the 8 + 3 template a search keeps in the DTA.
NameTemplate template_of_path(std::string_view path) {
  std::size_t last = path.find_last_of("\\/:");
  return name_template(last == std::string_view::npos ? path : path.substr(last + 1));
}

void put_word(std::uint8_t* at, std::uint16_t value) {
  at[0] = value & 0xFF;
  at[1] = value >> 8;
}

}  // namespace

void Dos::set_dta(std::uint8_t* dta) {
  ServiceCall call(pc_);
  dta_ = dta;
}

DosError Dos::find_first(const std::uint8_t* pattern) {
  ServiceCall call(pc_);
  std::string_view path(reinterpret_cast<const char*>(pattern),
                        strnlen(reinterpret_cast<const char*>(pattern), longest_path));
  search_template_ = template_of_path(path);
  FoundFile file;
  return fill_dta(files_.find_first(path, file), file);
}

DosError Dos::find_next() {
  ServiceCall call(pc_);
  FoundFile file;
  return fill_dta(files_.find_next(file), file);
}

DosError Dos::fill_dta(DosError found, const FoundFile& file) {
  found_fcb_.reset();
  if (found != DosError::none) return found;
  std::fill(dta_, dta_ + name_at + longest_name + 1, 0);
  dta_[0] = file.drive;
  std::copy(search_template_.begin(), search_template_.end(), dta_ + 1);
  dta_[attribute_at] = file.attribute;
  put_word(dta_ + time_at, file.time);
  put_word(dta_ + date_at, file.date);
  put_word(dta_ + size_at, file.size & 0xFFFF);
  put_word(dta_ + size_at + 2, file.size >> 16);
  std::copy_n(file.name.begin(), std::min(file.name.size(), longest_name), dta_ + name_at);
  found_fcb_.emplace();
  std::copy_n(dta_, fcb_name_end, found_fcb_->begin());
  return DosError::none;
}

std::uint8_t Dos::delete_file(const std::uint8_t* fcb) {
  ServiceCall call(pc_);
  // Only the file a search has just found can be named exactly: a template
  // of 8 + 3 upper-case letters cannot tell this computer's names apart.
  bool left_by_search = found_fcb_ && std::equal(found_fcb_->begin(), found_fcb_->end(), fcb);
  found_fcb_.reset();
  if (!left_by_search) return 0xFF;
  return files_.remove_found() == DosError::none ? 0x00 : 0xFF;
}

}  // namespace pc
