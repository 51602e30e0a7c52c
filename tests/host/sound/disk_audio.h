#pragma once

// SDL's disk audio driver as the sound device: playback goes byte for byte
// into a file and capture comes from one, paced at one 10 ms buffer a time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/program_run.h"

class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", captured.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIOFILEIN"})
      unsetenv(name);
  }

  testing_support::ScratchFolder dir;
  std::string played = (dir / "played.raw").string();
  std::string captured = (dir / "captured.raw").string();
};
