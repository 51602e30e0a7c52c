// SIGKILL, which nothing can catch, in the middle of writing a file: what
// is on disk is still a file a reader takes whole, up to a block short.

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>

#include <chrono>
#include <string>

#include "support/program_run.h"

namespace {

using namespace std::chrono_literals;
using testing_support::run_quillmere;
using testing_support::RunOptions;
using testing_support::ScratchFolder;

// The WAV output writes blocks of this many frames, its header after each.
constexpr sf_count_t block_frames = 8192;

TEST(KilledMidWrite, WavOutputHoldsWholeBlocksItsHeaderCounts) {
  for (auto after : {250ms, 600ms, 1100ms}) {
    SCOPED_TRACE(testing::Message() << "killed after " << after.count() << " ms");
    ScratchFolder dir;
    // A playback of the whole buffer in real time: about 3.5 s of output.
    dir.write("keys.txt", "<wait 1>p");
    RunOptions kill_it;
    kill_it.signal_after = after;
    kill_it.signal_number = SIGKILL;
    auto result = run_quillmere({"--keys=keys.txt", "--speed=realtime", "--input=silence",
                                 "--output=out.wav", "--output-rate=48000"},
                                dir.path(), kill_it);
    ASSERT_EQ(result.exit_status, 128 + SIGKILL) << result.err;
    SF_INFO info{};
    SNDFILE* file = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    // The samples follow the data chunk's header; the header may lag a block.
    std::string wav = dir.read("out.wav");
    std::size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos);
    auto bytes = static_cast<sf_count_t>(wav.size() - data - 8);
    EXPECT_EQ(info.frames % block_frames, 0) << "whole blocks only";
    EXPECT_LE(info.frames, bytes);
    EXPECT_LE(bytes - info.frames, block_frames);
    EXPECT_GT(info.frames, 0) << "the output had begun";
  }
}

}  // namespace
