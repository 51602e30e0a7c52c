#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A number out of range converted to an integer is caught by the sanitizer
// build, as the other undefined behaviour is.
TEST(SanitizerBuildDeathTest, CatchesAFloatConvertedOutOfRange) {
#ifndef QUILLMERE_SANITIZED
  GTEST_SKIP() << "only the sanitizer build checks this";
#else
  volatile double seconds = 1e300;
  EXPECT_DEATH(
      {
        volatile auto cycles = static_cast<std::uint64_t>(seconds * 4.772727e6);
        (void)cycles;
      },
      "outside the range of representable values");
#endif
}

}  // namespace
