/*
 * Records from a simulated converter card into the program's buffer and compares the result with
 * the sound file that fed the card. The fixture opens the file once per test, and play_file_into
 * must connect it to a machine before the command runs. Afterwards expect_recorded uses the cycle
 * noted at each read to work out what the buffer should hold. The last test covers the prompts,
 * where a missing key has to prevent the capture.
 */
#include <gtest/gtest.h>

#include <set>

#include "host/streams/audio_file_input.h"
#include "sampling/recording.h"
#include "sampling/sample_periods.h"
#include "support/audio_files.h"
#include "support/program_run.h"
#include "support/test_machine.h"

namespace {

using core::Direction;
using testing_support::TestMachine;

constexpr int file_rate_hz = 48000;
constexpr std::uint8_t untouched = 0xEE;

// A blank row gives an empty string: find_last_not_of then returns npos, and adding 1 wraps it to
// 0.
std::string trimmed_row(const TestMachine& m, int row) {
  std::string text = m.row_text(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The card's inputs play a real two-channel file with different data on
// each channel, so a sample shows the channel and the moment it came from.
class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = (dir_ / "input.wav").string();
    // Two channels of four seconds at 48,000 one-byte samples make 384,000 bytes.
    testing_support::write_u8_wav(path, testing_support::random_bytes(2 * 4 * file_rate_hz, 7), 2,
                                  file_rate_hz);
    host::AudioFile audio = host::open_audio_file(path);
    file_ = std::make_unique<host::AudioFileInput>(std::move(audio.first), std::move(audio.second),
                                                   pc::timing::default_clock_hz, false);
  }

  // The callback keeps a pointer to the fixture, so the machine must not read samples after the
  // fixture is gone. Filling the buffer here lets expect_recorded find stray writes.
  void play_file_into(TestMachine& m) {
    m.input.signal = [this](pc::InputChannel channel, pc::Cycles at) {
      return file_->sample(channel, at);
    };
    m.program->state.BUFFER.fill(untouched);
  }

  // The recording holds, at the walk's addresses, the file's sample at each
  // read's cycle; the reads follow one another by `period`; no other address
  // changed.
  void expect_recorded(TestMachine& m, std::uint16_t bufsize, Direction direction,
                       pc::InputChannel channel, pc::Cycles period) {
    const core::SharedState& s = m.program->state;
    // BUFSIZE 0 means all 65,536 addresses, a count that does not fit in 16 bits.
    const std::size_t count = bufsize == 0 ? 65536 : bufsize;
    ASSERT_EQ(m.input.reads.size(), count);
    std::set<std::uint16_t> written;
    std::uint16_t address = 0;
    for (std::size_t i = 0; i < count; ++i) {
      pc::Cycles at = m.input.reads[i];
      // Asks the file again for the same channel and cycle, so a sample from the other channel or
      // stored at the wrong address is likely to differ.
      ASSERT_EQ(s.BUFFER[address], file_->sample(channel, at)) << "sample " << i;
      if (i > 0) {
        ASSERT_EQ(at - m.input.reads[i - 1], period) << "sample " << i;
      }
      written.insert(address);
      // Going down from 0 wraps to 0xFFFF. A reverse recording of 65,535 samples therefore ends at
      // address 2 and leaves address 1 alone.
      address = static_cast<std::uint16_t>(address + (direction == Direction::forward ? 1 : -1));
    }
    // The counter must be wider than 16 bits, or it would wrap before reaching 65,536 and the loop
    // would not end. Addresses that were written are skipped, since a sample may happen to equal
    // the fill value.
    for (std::size_t a = 0; a < 65536; ++a) {
      if (!written.contains(static_cast<std::uint16_t>(a))) {
        ASSERT_EQ(s.BUFFER[a], untouched) << a;
      }
    }
  }

  testing_support::ScratchFolder dir_;
  // Declared after dir_, so it is destroyed before the folder that holds its file.
  std::unique_ptr<host::AudioFileInput> file_;
};

struct RecordingCase {
  const char* name;
  Direction direction;
  std::uint16_t bufsize, start_addr, rate, ad_chan;
};

TEST_F(Recording, ReadStoresTheSelectedChannelAlongTheWalkAtTheDelayPace) {
  const RecordingCase cases[] = {
      {"defaults: 65,535 samples, 0xFFFF untouched", Direction::forward, 0xFFFF, 0, 10, 3},
      {"reverse: 0, then 0xFFFF down; address 1 untouched", Direction::reverse, 0xFFFF, 0, 10, 3},
      {"BUFSIZE 0: the whole buffer", Direction::forward, 0, 0, 10, 3},
      {"BUFSIZE 0 in reverse", Direction::reverse, 0, 0, 10, 3},
      {"START_ADDR is ignored", Direction::forward, 0x100, 0x1234, 1, 3},
      {"channel 2", Direction::forward, 0x800, 0, 10, 0x63},
      {"RATE 0 waits 65,536 iterations", Direction::reverse, 0x20, 0, 0, 3},
  };
  for (const RecordingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The key answers the prompt; without one the command would stop there and call would report
    // it.
    TestMachine m("x");
    play_file_into(m);
    core::SharedState& s = m.program->state;
    s.direction = c.direction;
    s.BUFSIZE = c.bufsize;
    s.START_ADDR = c.start_addr;
    s.RATE = c.rate;
    s.AD_CHAN = c.ad_chan;
    ASSERT_FALSE(m.call(sampling::READ));
    auto channel = c.ad_chan == 0x63 ? pc::InputChannel::two : pc::InputChannel::one;
    expect_recorded(m, c.bufsize, c.direction, channel, sampling::read_period(c.rate));
    EXPECT_TRUE(m.pc->interrupts_enabled());
  }
}

TEST_F(Recording, HighSpeedUsesTheAd573AtAFixedPaceAndSelectsNoChannel) {
  // Both rates must give the same period, which shows that RATE has no part in this path.
  for (std::uint16_t rate : {0, 10}) {
    for (Direction direction : {Direction::forward, Direction::reverse}) {
      TestMachine m("x");
      play_file_into(m);
      // The spy has to be in place before the command runs, to catch a write to the channel port.
      testing_support::PortSpy channel_port(m.pc->bus, pc::ConverterCard::channel_select_port,
                                            m.pc->card);
      core::SharedState& s = m.program->state;
      s.direction = direction;
      s.BUFSIZE = 0x4000;
      s.RATE = rate;
      s.AD_CHAN = 0x63;  // the AD573 path is channel 1 whatever is selected
      ASSERT_FALSE(m.call(sampling::HIGH_SPEED));
      expect_recorded(m, 0x4000, direction, pc::InputChannel::one, sampling::fast_read_period);
      EXPECT_TRUE(channel_port.written.empty());
    }
  }
}

TEST_F(Recording, PromptsWaitForAKeyThenShowRecording) {
  struct Case {
    void (*command)(core::Program&);
    std::vector<std::string> rows;  // rows 0 to 3
  } cases[] = {
      {sampling::READ, {"Press any key to begin recording", "", "Recording ....", ""}},
      {sampling::HIGH_SPEED,
       {"Using AD573 for high speed acquisition.", "Press any key to begin recording.", "",
        "Recording ...."}},
  };
  for (const Case& c : cases) {
    TestMachine m;  // no key: the command waits at its prompt
    // Four samples are enough to tell a capture that ran from one that did not start.
    m.program->state.BUFSIZE = 4;
    auto stop = m.call(c.command);
    // Here a value from call means the machine stopped before the command returned, whereas the
    // keyed run below must return by itself.
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->why, pc::StopReason::keys_exhausted);
    EXPECT_EQ(trimmed_row(m, 0), c.rows[0]);
    EXPECT_TRUE(m.input.reads.empty());

    TestMachine keyed("<F1>");  // an extended key starts the capture too
    keyed.program->state.BUFSIZE = 4;
    ASSERT_FALSE(keyed.call(c.command));
    for (int row = 0; row < 4; ++row) EXPECT_EQ(trimmed_row(keyed, row), c.rows[row]) << row;
    EXPECT_EQ(keyed.input.reads.size(), 4u);
  }
}

}  // namespace
