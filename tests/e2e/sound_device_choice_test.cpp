#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program_run.h"

// Which sound devices a run opens, and what it says when one will not.

namespace {

using testing_support::run_quillmere;
using testing_support::RunOptions;
using testing_support::ScratchFolder;

// A key script runs on its own: it opens a sound device only when one is
// named, so the disk driver's file appears only then.
TEST(SoundDevice, AHeadlessRunOpensOnlyTheDevicesItNames) {
  ScratchFolder dir;
  dir.write("keys", "q");
  RunOptions disk_audio;
  disk_audio.environment = {{"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILE", "out.raw"},
                            {"SDL_DISKAUDIOFILEIN", "/dev/zero"}};
  auto defaults = run_quillmere({"--keys=keys"}, dir.path(), disk_audio);
  EXPECT_EQ(defaults.exit_status, 0);
  EXPECT_EQ(defaults.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.raw"));

  auto named = run_quillmere({"--keys=keys", "--output=sound"}, dir.path(), disk_audio);
  EXPECT_EQ(named.exit_status, 0) << named.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "out.raw"));
}

TEST(SoundDevice, ANamedDeviceThatWillNotOpenIsAnErrorAndAlsaStaysQuiet) {
  ScratchFolder dir;
  dir.write("keys", "q");
  RunOptions no_device;
  no_device.environment = {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CARD", "NoSuchCardHere"}};
  for (const char* named : {"--input=sound", "--output=sound"}) {
    auto asked = run_quillmere({"--keys=keys", named}, dir.path(), no_device);
    EXPECT_EQ(asked.exit_status, 2) << named;
    EXPECT_NE(asked.err.find("quillmere: no sound"), std::string::npos) << named;
    EXPECT_EQ(asked.err.find("ALSA lib"), std::string::npos) << asked.err;
  }
}

}  // namespace
