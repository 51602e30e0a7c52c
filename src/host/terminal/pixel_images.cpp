/*
 * Encodes a two-colour bitmap as the escape sequences of two terminal graphics protocols.
 * sixel_image writes bands of six rows, each painted once per colour with repeated columns
 * shortened. kitty_image makes a PNG through libpng, turns it into base64 and sends it in chunks
 * after a command that deletes earlier images. Both return the bytes as a string and leave the
 * writing to the caller.
 */
#include "host/terminal/pixel_images.h"

#include <png.h>

#include <stdexcept>
#include <vector>

namespace host::terminal {

const char kitty_delete_images[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

namespace {
constexpr char string_terminator[] = "\x1b\\";

void append_sixel_run(std::string& out, char sixel, int count) {
  // A repeat such as "!4~" takes three bytes, so it saves space only from four sixels on.
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(count, sixel);
  }
}

// One colour's sixels of the band of six rows from `top`.
void append_band(std::string& out, const Bitmap& b, int top, bool lit) {
  char run = 0;
  int count = 0;
  for (int x = 0; x < b.width; ++x) {
    int bits = 0;
    // The top row of the band is bit 0. With the first and third rows matching, bits is 1 + 4 = 5
    // and the character is '?' + 5 = 'D'. Rows below the bitmap's end stay unset when the height
    // is no multiple of six.
    for (int i = 0; i < 6 && top + i < b.height; ++i)
      if (b.at(x, top + i) == lit) bits |= 1 << i;
    char sixel = static_cast<char>('?' + bits);
    if (sixel != run && count > 0) {
      append_sixel_run(out, run, count);
      count = 0;
    }
    run = sixel;
    ++count;
  }
  if (run != '?') append_sixel_run(out, run, count);  // a blank tail need not be sent
}

std::string base64(const std::string& bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes make four digits, and '=' fills the places of missing ones: the single byte "M"
    // becomes "TQ==". The casts to unsigned char keep bytes above 0x7F from being sign-extended
    // into the other bits.
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
    out += digits[value >> 18 & 63];
    out += digits[value >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[value >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[value & 63] : '=';
  }
  return out;
}

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// libpng reports failure by longjmp, so this frame holds nothing to destroy.
bool write_png(png_structp png, png_infop info, const Bitmap& b, std::vector<png_byte>& row,
               std::string& out) {
  // A libpng error in any call below lands here with a nonzero value. The row and output buffers
  // belong to png_of, which still destroys them normally.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, &out, append_to_string, nullptr);
  png_set_IHDR(png, info, b.width, b.height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < b.height; ++y) {
    // Pixels are only ORed in, so bits of the previous row would otherwise remain.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < b.width; ++x)
      if (b.at(x, y)) row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

// The bitmap as a one-bit greyscale PNG.
std::string png_of(const Bitmap& b) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row((b.width + 7) / 8);
  bool written = info != nullptr && write_png(png, info, b, row, out);
  // Runs before the throw, so that libpng's structures are freed on failure as well.
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("libpng could not make a kitty image");
  return out;
}
}  // namespace

std::string sixel_image(const Bitmap& b) {
  std::string out = "\x1bP0;0;0q\"1;1;" + std::to_string(b.width) + ";" + std::to_string(b.height);
  // Colour 0 is black and colour 1 white, given as RGB percentages.
  out += "#0;2;0;0;0#1;2;100;100;100";
  for (int top = 0; top < b.height; top += 6) {
    out += "#0";
    append_band(out, b, top, false);
    // "$" goes back to the left edge so the lit pixels are laid over the same band; the "-" after
    // them moves down to the next.
    out += "$#1";
    append_band(out, b, top, true);
    out += '-';
  }
  out += string_terminator;
  return out;
}

std::string kitty_image(const Bitmap& b, int columns, int rows) {
  // The protocol wants every chunk but the last to be a multiple of 4 long. A payload of 5000 goes
  // out as 4096 with m=1, then 904 with m=0.
  constexpr std::size_t chunk = 4096;
  std::string payload = base64(png_of(b));
  std::string out = kitty_delete_images;
  for (std::size_t at = 0; at < payload.size() || at == 0; at += chunk) {
    bool last = at + chunk >= payload.size();
    out += "\x1b_G";
    // Only the first chunk carries the image's settings. C=1 leaves the cursor in place, and q=2
    // stops the terminal from sending replies that would arrive among the typed keys.
    if (at == 0)
      out +=
          "a=T,f=100,t=d,q=2,C=1,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",";
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, chunk);
    out += string_terminator;
  }
  return out;
}

}  // namespace host::terminal
