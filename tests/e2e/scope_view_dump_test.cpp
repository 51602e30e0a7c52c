#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/graphics_text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::graphics_text;

struct Picture {
  int width = 0, height = 0;
  std::vector<png_byte> gray;
  bool lit(int x, int y) const { return gray[static_cast<std::size_t>(y) * width + x] != 0; }
  std::vector<int> lit_columns(int y, int from_x = 0) const {
    std::vector<int> columns;
    for (int x = from_x; x < width; ++x)
      if (lit(x, y)) columns.push_back(x);
    return columns;
  }
};

Picture read_png(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_GRAY;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.gray.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.gray.data(), 0, nullptr) == 0)
    ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
  return picture;
}

class ScopeViewDump : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillmere-scope-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program on a key script; returns its exit status.
  int run(const std::string& keys, const fs::path& dump) {
    const char* bin = std::getenv("QUILLMERE_BIN");
    if (bin == nullptr) {
      ADD_FAILURE() << "QUILLMERE_BIN is not set";
      return -1;
    }
    fs::path script = dir_ / "keys.txt";
    std::ofstream(script) << keys;
    std::string command = std::string(bin) + " --keys=" + script.string() +
                          " --screen-dump=" + dump.string() + " 2>" + (dir_ / "err").string();
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

// After the script's last key the last pass is complete: TBASE 5, cursor X
// at 3 and cursor O at 1, over the all-zero buffer of a fresh start.
TEST_F(ScopeViewDump, ShowsTraceGridCursorsAndReadouts) {
  fs::path dump = dir_ / "view.png";
  ASSERT_EQ(run("s<Up><PgUp><PgUp>", dump), 0);
  Picture view = read_png(dump);
  ASSERT_EQ(view.width, 640);
  ASSERT_EQ(view.height, 200);
  for (png_byte level : view.gray) ASSERT_TRUE(level == 0 || level == 0xFF);

  // The trace: every sample 0, at y = 36, its last point at x = 635 left out.
  std::vector<int> trace = view.lit_columns(36);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), 50);
  EXPECT_EQ(trace.back(), 638);  // the right grid line
  EXPECT_EQ(trace.size(), 585u + 1u);

  // Grid rows from x = 41 to 638; grid columns and cursors below them.
  for (int y : {35, 48, 100, 165}) {
    std::vector<int> row = view.lit_columns(y, 16);  // right of the scale digits
    EXPECT_EQ(row.size(), 598u) << y;
    EXPECT_EQ(row.front(), 41) << y;
  }
  EXPECT_EQ(view.lit_columns(42, 16), (std::vector<int>{50, 60, 344, 638}));
  EXPECT_EQ(view.lit_columns(172), (std::vector<int>{50, 60}));
  EXPECT_TRUE(view.lit_columns(175).empty());

  auto lit = [&](int x, int y) { return view.lit(x, y); };
  EXPECT_EQ(graphics_text(lit, 1, 0, 50), "Cursor X: 0002  Value: 0000   Delta Time:    0002 ");
  EXPECT_EQ(graphics_text(lit, 2, 0, 50), "Cursor O: 0000  Value: 0000   Delta Voltage: 0000 ");
  EXPECT_EQ(graphics_text(lit, 22, 0, 80), "       0000" + std::string(63, ' ') + " 0077 ");
  std::string scale;
  for (int row : {5, 9, 12, 15, 19}) scale += graphics_text(lit, row, 1, 1);
  EXPECT_EQ(scale, "21012");
}

TEST_F(ScopeViewDump, AnUnwritableDumpIsReportedAndFails) {
  EXPECT_NE(run("s", dir_ / "no-such-dir" / "view.png"), 0);
  std::ifstream err(dir_ / "err");
  std::string message((std::istreambuf_iterator<char>(err)), {});
  EXPECT_NE(message.find("view.png"), std::string::npos) << message;
}

}  // namespace
