/*
 * Saves a video snapshot to a file, as a greyscale PNG or as text depending on the screen's mode.
 * Both paths hold the file in a unique_ptr, so it is closed when an error throws, but end with an
 * explicit fclose: buffered bytes may fail to reach the disk only then. Failed file and libpng
 * calls all end in one helper that throws.
 */
#include "host/streams/screen_dump.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "host/text/cp437.h"

namespace host {

namespace {
[[noreturn]] void fail(const std::string& path, const std::string& why) {
  throw std::runtime_error("cannot write screen dump " + path + ": " + why);
}

void write_png(const pc::VideoSnapshot& screen, const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) fail(path, std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // A failure of either allocation leaves info null, so one test covers both.
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    fail(path, "out of memory");
  }
  // Allocated before setjmp, so that a longjmp out of libpng skips no destructor.
  std::vector<png_byte> row(pc::frame_width);
  // With no error handlers given, libpng reports an error by jumping back here, so this must stand
  // before the first call that writes.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    fail(path, "libpng could not write it");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, pc::frame_width, pc::frame_height, 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < pc::frame_height; ++y) {
    for (int x = 0; x < pc::frame_width; ++x) row[x] = screen.pixel(x, y) ? 0xFF : 0x00;
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // release() gives up ownership first, or the unique_ptr would close the file a second time.
  if (std::fclose(file.release()) != 0) fail(path, std::strerror(errno));
}
}  // namespace

std::string text_screen_dump(const pc::VideoSnapshot& screen) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (int row = 0; row < pc::text_rows; ++row) {
    for (int column = 0; column < pc::text_columns; ++column)
      append_utf8(out, cp437_to_unicode(screen.character(row, column)));
    out += '\n';
  }
  out += '\n';
  for (int row = 0; row < pc::text_rows; ++row) {
    for (int column = 0; column < pc::text_columns; ++column) {
      std::uint8_t a = screen.attribute(row, column);
      // High half first: attribute 0x1F gives "1F".
      out += hex[a >> 4];
      out += hex[a & 0xF];
    }
    out += '\n';
  }
  char cursor[64];
  std::snprintf(cursor, sizeof cursor, "cursor %d %d shape %02X%02X\n", screen.cursor_row,
                screen.cursor_column, screen.cursor_start, screen.cursor_end);
  return out + cursor;
}

void write_screen_dump(const pc::VideoSnapshot& screen, const std::string& path) {
  if (screen.mode == pc::graphics_mode) {
    write_png(screen, path);
    return;
  }
  // Through stdio, which gives up at a signal where a stream would retry:
  // a break is obeyed even while a dump waits on a slow file.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) fail(path, std::strerror(errno));
  std::string text = text_screen_dump(screen);
  bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  // Kept now, because fclose may change errno.
  int error = errno;
  // The close runs even after a failed write, but its error counts only when the write succeeded,
  // so the first failure is the one told.
  if (std::fclose(file.release()) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) fail(path, std::strerror(error));
}

}  // namespace host
