#include "host/disk/wav_save.h"

#include <cctype>

#include "host/streams/wav_header.h"

namespace host {

bool names_wav(std::string_view dos_name) {
  constexpr std::string_view wav = ".wav";
  if (dos_name.size() < wav.size()) return false;
  std::string_view end = dos_name.substr(dos_name.size() - wav.size());
  for (std::size_t i = 0; i < wav.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(end[i])) != wav[i]) return false;
  return true;
}

int WavSave::begin(ReplacingFile& file) {
  data_bytes_ = 0;
  return file.write_all(wav_header(rate_hz_, 0, wav_riff_overhead));
}

int WavSave::write(ReplacingFile& file, std::span<const std::uint8_t> from) {
  if (int error = file.write_all(from); error != 0) return error;
  data_bytes_ += from.size();
  // No pad byte after odd data: the next write must follow the samples at
  // once, and every reader takes the data chunk's own count.
  return file.overwrite_at(0, wav_header(rate_hz_, data_bytes_, wav_riff_overhead + data_bytes_));
}

}  // namespace host
