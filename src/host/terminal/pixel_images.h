#pragma once

#include <functional>
#include <string>

#include "host/terminal/bitmap.h"

namespace host::terminal {

// A two-colour bitmap as a sixel image (lit pixels white, the rest black),
// drawn from the cursor at one sixel pixel per bitmap pixel.
std::string sixel_image(const Bitmap& bitmap);

// The same as a kitty graphics image scaled into `columns` x `rows` cells at
// the cursor, replacing any image shown before.
std::string kitty_image(const Bitmap& bitmap, int columns, int rows);

// The encoders a screen makes its pixel pictures with: these two, or in a
// test one that fails as a real encoder may (out of memory, libpng).
struct PixelEncoders {
  std::function<std::string(const Bitmap&)> sixel = sixel_image;
  std::function<std::string(const Bitmap&, int columns, int rows)> kitty = kitty_image;
};

// Removes every kitty image from the screen.
extern const char kitty_delete_images[];

}  // namespace host::terminal
