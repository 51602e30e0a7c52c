/*
 * Runs the program with a key script and checks the PNG it dumps, pixel by pixel. read_png decodes
 * the file into a Picture, whose lit and lit_columns serve the geometry checks, while
 * graphics_text reads characters back through the same pixel test. A second run checks how a
 * failed dump is reported.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/graphics_text.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::graphics_text;
using testing_support::run_quillmere;
using testing_support::ScratchFolder;

struct Picture {
  int width = 0, height = 0;
  std::vector<png_byte> gray;
  // Rows lie one after another, a byte per pixel. Nothing checks the bounds, so the tests assert
  // the size before they look.
  bool lit(int x, int y) const { return gray[static_cast<std::size_t>(y) * width + x] != 0; }
  // Columns come in ascending order, so front and back are the leftmost and rightmost lit pixels.
  std::vector<int> lit_columns(int y, int from_x = 0) const {
    std::vector<int> columns;
    for (int x = from_x; x < width; ++x)
      if (lit(x, y)) columns.push_back(x);
    return columns;
  }
};

// An unreadable header gives a 0 by 0 picture, which then stops the caller at its size assertion.
Picture read_png(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    return picture;
  }
  // Must come before PNG_IMAGE_SIZE, which works out the buffer size from the format.
  image.format = PNG_FORMAT_GRAY;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.gray.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.gray.data(), 0, nullptr) == 0)
    ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
  return picture;
}

// After the script's last key the last pass is complete: TBASE 5, cursor X
// at 3 and cursor O at 1, over the all-zero buffer of a fresh start.
TEST(ScopeViewDump, ShowsTraceGridCursorsAndReadouts) {
  ScratchFolder dir;
  dir.write("keys.txt", "s<Up><PgUp><PgUp>");
  auto result = run_quillmere({"--keys=keys.txt", "--screen-dump=view.png"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  Picture view = read_png(dir / "view.png");
  ASSERT_EQ(view.width, 640);
  ASSERT_EQ(view.height, 200);
  for (png_byte level : view.gray) ASSERT_TRUE(level == 0 || level == 0xFF);

  // The trace: every sample 0, at y = 36, its last point at x = 635 left out.
  std::vector<int> trace = view.lit_columns(36);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), 50);
  EXPECT_EQ(trace.back(), 638);  // the right grid line
  // Columns 50 to 634 make 585, and the grid line at 638 adds one.
  EXPECT_EQ(trace.size(), 585u + 1u);

  // Grid rows from x = 41 to 638; grid columns and cursors below them.
  for (int y : {35, 48, 100, 165}) {
    std::vector<int> row = view.lit_columns(y, 16);  // right of the scale digits
    // 41 to 638 inclusive is 598 columns, so the row has no gaps.
    EXPECT_EQ(row.size(), 598u) << y;
    EXPECT_EQ(row.front(), 41) << y;
  }
  // 50 and 60 are the cursors, which still show at y = 172; the grid columns 344 and 638 have
  // ended by then.
  EXPECT_EQ(view.lit_columns(42, 16), (std::vector<int>{50, 60, 344, 638}));
  EXPECT_EQ(view.lit_columns(172), (std::vector<int>{50, 60}));
  EXPECT_TRUE(view.lit_columns(175).empty());

  auto lit = [&](int x, int y) { return view.lit(x, y); };
  EXPECT_EQ(graphics_text(lit, 1, 0, 50), "Cursor X: 0002  Value: 0000   Delta Time:    0002 ");
  EXPECT_EQ(graphics_text(lit, 2, 0, 50), "Cursor O: 0000  Value: 0000   Delta Voltage: 0000 ");
  EXPECT_EQ(graphics_text(lit, 22, 0, 80), "       0000" + std::string(63, ' ') + " 0077 ");
  std::string scale;
  // One digit from each of five text rows, top to bottom, counting outward from 0 in the middle.
  for (int row : {5, 9, 12, 15, 19}) scale += graphics_text(lit, row, 1, 1);
  EXPECT_EQ(scale, "21012");
}

// The scratch folder is new and has no such subfolder, so the dump cannot be created.
TEST(ScopeViewDump, AnUnwritableDumpIsReportedAndFails) {
  ScratchFolder dir;
  dir.write("keys.txt", "s");
  auto result =
      run_quillmere({"--keys=keys.txt", "--screen-dump=no-such-dir/view.png"}, dir.path());
  EXPECT_NE(result.exit_status, 0);
  EXPECT_NE(result.err.find("no-such-dir/view.png"), std::string::npos) << result.err;
}

}  // namespace
