// Real speech through the whole program: espeak-ng speaks the words, sox
// makes them card input with a silent lead-in, and quillmere trains on one
// voice and guesses the words spoken by other voices, at other speeds and
// sample rates.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/timing.h"
#include "sampling/sample_periods.h"
#include "support/program_run.h"

namespace {

using testing_support::run_quillmere;
using testing_support::ScratchFolder;

// The measure counts the samples that differ from the one before within a
// fixed number of samples after the word starts. At a high sample rate
// that window is the word's first quarter second, where a hiss (seven)
// changes at nearly every sample and a hum (moon) holds its level between
// neighbours; clipping the speech lets the hiss itself start the word.
constexpr const char* word_1 = "seven";
constexpr const char* word_2 = "moon";
constexpr const char* trained_voice = "en";
constexpr int trained_wpm = 175;
const std::vector<std::string> voices = {"en", "en-us", "en+f3", "en-gb-scotland", "en+m3"};
const std::vector<int> speeds_wpm = {130, 175, 250};
const std::vector<int> rates = {1, 2};

void run_shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Each word has a slot of its own, long enough for any of them, so that a
// run's keys can come between the words as a speaker's would.
constexpr double slot_seconds = 2.0;
constexpr double lead_in_seconds = 0.3;

// A word as card input: silence trimmed off both ends, clipped 18 dB over
// full scale, at the start of its slot.
std::string speak(const ScratchFolder& dir, const std::string& word, const std::string& voice,
                  int wpm) {
  std::string name = word + "-" + voice + "-" + std::to_string(wpm);
  std::string raw = (dir / (name + "-raw.wav")).string(), wav = (dir / (name + ".wav")).string();
  run_shell("espeak-ng -v " + voice + " -s " + std::to_string(wpm) + " -w " + raw + " " + word);
  run_shell("sox -V1 -D " + raw + " -r 48000 -c 1 -b 16 " + wav +
            " silence 1 0.01 1% reverse silence 1 0.01 1% reverse gain -n 18 pad 0 " +
            std::to_string(slot_seconds) + " trim 0 " + std::to_string(slot_seconds));
  return wav;
}

struct Case {
  std::string voice;
  int wpm, rate, word;
};

class RealSpeech : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v espeak-ng >/dev/null && command -v sox >/dev/null") != 0)
      FAIL() << "espeak-ng and sox are needed (scripts/install-deps installs them)";
    lead_in_ = (dir_ / "lead-in.wav").string();
    run_shell("sox -V1 -n -r 48000 -c 1 -b 16 " + lead_in_ + " trim 0 " +
              std::to_string(lead_in_seconds));
    for (const std::string& voice : voices) {
      for (int wpm : speeds_wpm) {
        for (int word : {1, 2})
          spoken_[{voice, wpm, word}] = speak(dir_, word == 1 ? word_1 : word_2, voice, wpm);
      }
    }
  }

  // The run's input: the lead-in, the two words to train on, then the word
  // to guess. The keys set RATE and train, each display's key coming after
  // its word has ended, then start guessing. The rest of the word to guess
  // starts a second word at once (the loop answers every stretch outside
  // the quiet band), so the run stops while the first answer shows: half
  // a capture and count after it, which leaves room for the file starting
  // at the program's first read rather than at its start.
  std::string guess(const Case& c, int index) {
    std::string tag = std::to_string(index);
    std::string input = (dir_ / ("input-" + tag + ".wav")).string();
    run_shell("sox -V1 -D " + lead_in_ + " " + spoken_.at({trained_voice, trained_wpm, 1}) + " " +
              spoken_.at({trained_voice, trained_wpm, 2}) + " " +
              spoken_.at({c.voice, c.wpm, c.word}) + " -e unsigned-integer -b 8 " + input);
    const std::string next_slot = "<wait " + std::to_string(slot_seconds * 1000) + ">";
    dir_.write("keys-" + tag + ".txt",
               std::string(10 - c.rate, '-') + "t<wait 1700>x" + next_slot + "xa");
    const double measure_seconds =
        0x2FFF *
        static_cast<double>(sampling::read_period(static_cast<std::uint16_t>(c.rate)) +
                            pc::timing::sample_loop) /
        pc::timing::default_clock_hz;
    const double answer_seconds = lead_in_seconds + 2 * slot_seconds + 1.5 * measure_seconds;
    auto result = run_quillmere(
        {"--keys=keys-" + tag + ".txt", "--input=" + input, "--screen-dump=dump-" + tag + ".txt",
         "--max-seconds=" + std::to_string(answer_seconds)},
        dir_.path());
    if (result.exit_status != 3) return "exit status " + std::to_string(result.exit_status);
    std::istringstream dump(dir_.read("dump-" + tag + ".txt"));
    std::string row;
    for (int r = 0; r <= 4; ++r) std::getline(dump, row);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  ScratchFolder dir_;
  std::string lead_in_;
  std::map<std::tuple<std::string, int, int>, std::string> spoken_;
};

TEST_F(RealSpeech, TrainedOnOneVoiceGuessesBothWordsAcrossVoicesSpeedsAndRates) {
  std::vector<Case> cases;
  for (int rate : rates)
    for (const std::string& voice : voices)
      for (int wpm : speeds_wpm)
        for (int word : {1, 2}) cases.push_back({voice, wpm, rate, word});
  std::vector<std::string> answers(cases.size());
  const std::size_t parallel = std::max(2u, std::thread::hardware_concurrency());
  for (std::size_t first = 0; first < cases.size(); first += parallel) {
    std::vector<std::future<std::string>> runs;
    for (std::size_t i = first; i < std::min(cases.size(), first + parallel); ++i)
      runs.push_back(std::async(
          std::launch::async, [this, &cases, i] { return guess(cases[i], static_cast<int>(i)); }));
    for (std::size_t i = first; i < first + runs.size(); ++i) answers[i] = runs[i - first].get();
  }

  // The accuracy per RATE, voice and speed, for the record.
  std::map<std::tuple<int, std::string, int>, int> right;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::string expected = "Was it word number " + std::to_string(c.word) + "?";
    EXPECT_EQ(answers[i], expected) << (c.word == 1 ? word_1 : word_2) << " by " << c.voice
                                    << " at " << c.wpm << " wpm, RATE " << c.rate;
    right[{c.rate, c.voice, c.wpm}] += answers[i] == expected;
  }
  std::ostringstream table;
  table << word_1 << "/" << word_2 << ", trained on " << trained_voice << " at " << trained_wpm
        << " wpm; words right of 2 per voice and speed\n";
  for (int rate : rates) {
    table << "RATE " << rate << ":";
    for (int wpm : speeds_wpm) table << "  " << wpm << " wpm";
    table << "\n";
    for (const std::string& voice : voices) {
      table << "  " << voice << ":";
      for (int wpm : speeds_wpm) table << "  " << right[{rate, voice, wpm}] << "/2";
      table << "\n";
    }
  }
  std::cout << table.str();
}

}  // namespace
