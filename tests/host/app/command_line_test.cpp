/*
 * Turns lists of argument strings into host::Options and checks the fields that come out, or the
 * std::invalid_argument that a wrong list gives. The tests share no state: each one hands
 * parse_command_line its own list. The accepted lists pin defaults, unit changes, range ends and
 * the order of outputs; the refused ones pin what lies outside those ranges and which options
 * cannot stand alone.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/app/command_line.h"

namespace {

using host::parse_command_line;

TEST(CommandLine, DefaultsChooseTheSoundDeviceAndTheTerminal) {
  host::Options o = parse_command_line({});
  EXPECT_EQ(o.input, "sound");
  EXPECT_EQ(o.outputs, std::vector<std::string>{"sound"});
  // Speed stays unset when no option names it, unlike the clock and output rates, which get
  // numbers.
  EXPECT_FALSE(o.speed);
  EXPECT_DOUBLE_EQ(o.cpu_hz, 4'772'727.0);
  EXPECT_EQ(o.output_rate_hz, 48000);
}

TEST(CommandLine, EveryOptionIsTaken) {
  host::Options o = parse_command_line(
      {"--input=in.wav", "--input2=two.wav", "--output=out.wav", "--output-rate=44100",
       "--da-log=da.log", "--speed=realtime", "--cpu-mhz=8", "--keys=k.txt", "--screen-dump=d.txt",
       "--max-seconds=2.5", "--drive=c:/tmp", "--drive=A:."});
  EXPECT_EQ(o.input, "in.wav");
  EXPECT_EQ(o.input2, "two.wav");
  EXPECT_EQ(o.outputs, std::vector<std::string>{"out.wav"});
  EXPECT_EQ(o.output_rate_hz, 44100);
  EXPECT_EQ(o.da_log, "da.log");
  EXPECT_EQ(o.speed, pc::Speed::realtime);
  // The option is in megahertz and the field in hertz, so 8 becomes 8e6.
  EXPECT_DOUBLE_EQ(o.cpu_hz, 8e6);
  EXPECT_EQ(o.keys, "k.txt");
  EXPECT_EQ(o.screen_dump, "d.txt");
  EXPECT_DOUBLE_EQ(*o.max_seconds, 2.5);
  // The letter is stored in upper case whichever way it was typed, so c: is found under 'C'; the
  // path after the colon is kept as given.
  EXPECT_EQ(o.drives.at('C'), "/tmp");
  EXPECT_EQ(o.drives.at('A'), ".");
}

// Every option takes its value after '=' or as the next argument; the
// ends of each range are inside it.
TEST(CommandLine, ValuesFollowAnEqualsSignOrComeNextAndRangesIncludeTheirEnds) {
  host::Options o = parse_command_line({"--input", "in.wav", "--cpu-mhz", "0.5", "--keys", "k.txt",
                                        "--max-seconds=1000000", "--input-loop"});
  EXPECT_EQ(o.input, "in.wav");
  EXPECT_DOUBLE_EQ(o.cpu_hz, 0.5e6);
  EXPECT_EQ(o.keys, "k.txt");
  EXPECT_DOUBLE_EQ(*o.max_seconds, 1e6);
  EXPECT_TRUE(o.input_loop);
  // The upper end, 1000 MHz, is taken here, while 1001 is among the refused cases below.
  EXPECT_DOUBLE_EQ(parse_command_line({"--cpu-mhz=1000"}).cpu_hz, 1e9);
}

TEST(CommandLine, WrongOptionsAreRefusedWithAReason) {
  // A time limit is refused without --keys, as the bare --max-seconds=3 shows. The other
  // --max-seconds cases therefore carry --keys=k, so that it is the value that gets them refused.
  // The two-file cases fail because a lone file already names the input.
  const std::vector<std::vector<std::string>> cases = {
      {"--inptu=x"},
      {"a.wav", "b.wav"},
      {"--input=a.wav", "b.wav"},
      {"--output=sound", "--output=sound"},
      {"--output=a.wav", "--output=a.wav"},
      {"--output=silence"},
      {"-x"},
      {"--input="},
      {"--speed=fast"},
      {"--cpu-mhz=0"},
      {"--cpu-mhz=abc"},
      {"--output-rate=12.5"},
      {"--output-rate=10"},
      {"--max-seconds=-1", "--keys=k"},
      {"--drive=CD"},
      {"--drive=1:/x"},
      {"--screen-dump=x"},
      {"--max-seconds=3"},
      {"--cpu-mhz=inf"},
      {"--cpu-mhz=nan"},
      {"--cpu-mhz=1e300"},
      {"--cpu-mhz=0.001"},
      {"--cpu-mhz=1001"},
      {"--max-seconds=1e13", "--keys=k"},
      {"--max-seconds=inf", "--keys=k"},
      {"--output-rate=inf"},
      {"--drive=C:/nonexistent"},
      {"--input-loop=yes"},
      {"--keys"},
      {"--frobnicate", "x"},
  };
  for (const auto& arguments : cases)
    EXPECT_THROW(parse_command_line(arguments), std::invalid_argument) << arguments[0];
}

// What a sox user types: -h, a file alone as the input, and an output
// given twice for both.
TEST(CommandLine, ShortHelpAFileAloneAndTwoOutputsAreTaken) {
  EXPECT_TRUE(parse_command_line({"-h"}).help);
  host::Options alone = parse_command_line({"--keys", "k.txt", "speech.wav"});
  EXPECT_EQ(alone.input, "speech.wav");
  // A file alone must set this flag too, since it counts as naming the input.
  EXPECT_TRUE(alone.input_given);
  EXPECT_EQ(alone.keys, "k.txt");
  const struct {
    std::vector<std::string> arguments, outputs;
  } cases[] = {
      {{"--output=sound", "--output=take.wav"}, {"sound", "take.wav"}},
      {{"--output=take.wav", "--output", "sound"}, {"take.wav", "sound"}},
      {{"--output=none"}, {}},
      {{"--output=none", "--output=o.wav"}, {"o.wav"}},
  };
  // The order given is the order kept. The value none adds no output but still displaces the
  // default sound, so alone it leaves an empty list.
  for (const auto& c : cases) EXPECT_EQ(parse_command_line(c.arguments).outputs, c.outputs);
}

TEST(CommandLine, AnUnknownOptionFailsWithTheUsage) {
  try {
    parse_command_line({"--frobnicate"});
    // Reached only if nothing was thrown; without it, an accepted option would pass this test
    // unnoticed.
    FAIL() << "an unknown option was taken";
  } catch (const std::invalid_argument& e) {
    std::string message = e.what();
    // The reason has to come first, on a line of its own, with the usage after it.
    EXPECT_TRUE(message.starts_with("unknown option '--frobnicate'\nusage: quillmere")) << message;
    EXPECT_NE(message.find("-h, --help"), std::string::npos) << message;
  }
}

}  // namespace
