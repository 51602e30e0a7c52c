// The real program in a real terminal: tmux runs it, sends it keys and
// signals, and shows what reached the screen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

#include "e2e/every_byte_screen.h"
#include "pane_cells.h"
#include "support/audio_files.h"
#include "support/private_sound_server.h"
#include "support/program_run.h"
#include "support/tmux.h"

namespace {

using namespace std::chrono_literals;
using testing_support::parse_pane;
using testing_support::row_text;
using testing_support::Tmux;

// 256-colour numbers of the CGA colours the menu uses.
constexpr int light_blue = 63, green = 34, light_magenta = 207, bright_white = 231, red = 124,
              yellow = 227, light_grey = 248;

std::filesystem::path scratch_dir() {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("quillmere-terminal-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  return dir;
}

// The program started from the pane's shell, its process id in a file so
// that signals can be sent to it alone, and its exit status echoed after it.
class Running {
 public:
  Running(Tmux& tmux, const std::string& command = testing_support::quillmere_binary() +
                                                   " --input=silence --output=none")
      : tmux_(tmux), dir_(scratch_dir()) {
    tmux_.type_line("sh -c 'echo $$ > " + (dir_ / "pid").string() + "; exec " + command +
                    "'; echo \"ex\"\"it=$?\"");  // the typed line itself never says exit=
  }
  ~Running() { std::filesystem::remove_all(dir_); }

  pid_t pid() {
    for (int i = 0; i < 500; ++i) {
      std::ifstream file(dir_ / "pid");
      pid_t pid = 0;
      if (file >> pid && pid > 0) return pid;
      std::this_thread::sleep_for(10ms);
    }
    return 0;
  }
  bool wait_for_menu() { return tmux_.wait_for_text("Return to DOS"); }
  // The status the shell saw, once the program has ended.
  std::string exit_status(std::chrono::milliseconds timeout = 10s) {
    std::string status;
    tmux_.wait_for(
        [&](const std::string& screen) {
          std::size_t at = screen.find("exit=");
          if (at == std::string::npos) return false;
          status = screen.substr(at + 5, screen.find('\n', at) - at - 5);
          return true;
        },
        timeout);
    return status;
  }

 private:
  Tmux& tmux_;
  std::filesystem::path dir_;
};

// After the program: the shell's own screen back, its prompt on the line
// below the status, cursor shown, keypad and colours as they were.
void expect_shell_terminal_back(Tmux& tmux) {
  EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.format("#{keypad_flag}"), "0");
  EXPECT_EQ(tmux.format("#{keypad_cursor_flag}"), "0");
  std::string screen = tmux.capture();
  std::size_t status_line = screen.find("exit=");
  ASSERT_NE(status_line, std::string::npos);
  EXPECT_EQ(screen.find(Tmux::prompt, status_line), screen.find('\n', status_line) + 1);
  std::string styled = tmux.capture(true);
  EXPECT_EQ(styled.find("\x1b[3"), std::string::npos) << "no colour left behind";
  EXPECT_EQ(styled.find("\x1b[4"), std::string::npos);
}

// The same, the command line that started the program still on the screen.
void expect_clean_terminal(Tmux& tmux) {
  EXPECT_NE(tmux.capture().find("sh -c 'echo $$"), std::string::npos)
      << "the command line is still there";
  expect_shell_terminal_back(tmux);
}

void quit_with_status_0_and_clean_terminal(Tmux& tmux, Running& quillmere, const char* key) {
  tmux.keys(key);
  EXPECT_EQ(quillmere.exit_status(), "0");
  expect_clean_terminal(tmux);
}

// The state of a process as the kernel has it: 'T' while stopped.
char process_state(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
}

// Bytes the process has read so far, from any file.
long long bytes_read(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long long count = -1;
  while (file >> field >> count)
    if (field == "rchar:") return count;
  return -1;
}

bool wait_for_state(pid_t pid, char state) {
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(2ms))
    if (process_state(pid) == state) return true;
  return false;
}

// The pane's line discipline: whether it reads lines and echoes them, as a
// shell wants it, or hands over each key unseen, as the program wants it.
bool pane_reads_lines(Tmux& tmux) {
  int fd = open(tmux.format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  termios modes{};
  bool read = fd >= 0 && tcgetattr(fd, &modes) == 0;
  if (fd >= 0) close(fd);
  if (!read) throw std::runtime_error("cannot read the pane's terminal modes");
  return (modes.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

bool format_becomes(Tmux& tmux, const std::string& format, const std::string& value) {
  return tmux.wait_for([&](const std::string&) { return tmux.format(format) == value; });
}

TEST(TerminalProgram, MenuTextAndColoursAtEachSize) {
  struct Size {
    int columns, rows;
  };
  for (Size size : {Size{80, 25}, Size{100, 30}}) {
    SCOPED_TRACE(testing::Message() << size.columns << "x" << size.rows);
    Tmux tmux(size.columns, size.rows);
    Running quillmere(tmux);
    ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
    auto pane = parse_pane(tmux.capture(true));
    EXPECT_EQ(row_text(pane, 0, 0, 31), "╔═════════════════════════════╗");
    EXPECT_EQ(row_text(pane, 1, 0, 13), "║   Quillmere");
    EXPECT_EQ(pane[1][4].foreground, light_blue);
    EXPECT_EQ(row_text(pane, 5, 0, 50), "Buffer Size: FFFF  Sample Rate: 000A  Start: 0000 ");
    EXPECT_EQ(pane[5][0].foreground, green);
    EXPECT_EQ(pane[5][13].foreground, light_magenta);
    EXPECT_EQ(row_text(pane, 7, 4, 27), "p ........ Playback  Memory");
    EXPECT_EQ(pane[7][4].foreground, bright_white);
    EXPECT_EQ(pane[7][4].background, red);
    EXPECT_EQ(row_text(pane, 21, 4, 24), "q or x.... Return to DOS");
    std::string status = row_text(pane, size.rows - 1);
    if (size.rows > 25) {
      EXPECT_NE(status.find("input: silence  output: none  clock "), std::string::npos);
      EXPECT_TRUE(pane[size.rows - 1][0].reverse);
      EXPECT_EQ(row_text(pane, 1, 80), "") << "right of the screen: the terminal's own blank";
      EXPECT_EQ(row_text(pane, 26), "") << "below it, too";
    } else {
      EXPECT_EQ(status.find("clock "), std::string::npos) << "no room for a status";
    }
    quit_with_status_0_and_clean_terminal(tmux, quillmere, "q");
  }
}

// In a terminal the default devices are tried; when none opens the program
// starts all the same, with silence and no output, and says so.
TEST(TerminalProgram, WithoutASoundDeviceTheDefaultsStartSilentAndSaySo) {
  Tmux tmux(160, 30);
  Running quillmere(tmux, "env SDL_AUDIODRIVER=alsa ALSA_CARD=NoSuchCardHere " +
                              testing_support::quillmere_binary());
  ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
  std::string status = row_text(parse_pane(tmux.capture(true)), 29);
  EXPECT_NE(status.find("input: silence (no sound device)  output: none (no sound device)"),
            std::string::npos)
      << status;
  tmux.keys("q");
  EXPECT_EQ(quillmere.exit_status(), "0");
  std::string screen = tmux.capture();
  EXPECT_NE(screen.find("quillmere: no sound input: "), std::string::npos) << screen;
  EXPECT_NE(screen.find("; the input is silence"), std::string::npos) << screen;
  EXPECT_NE(screen.find("quillmere: no sound output: "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("ALSA lib"), std::string::npos) << screen;
}

// At the menu, with no device to look after, the program sleeps until a
// key comes; the status line's clock goes on all the same, once a second.
TEST(TerminalProgram, AtTheMenuTheStatusClockGoesOn) {
  Tmux tmux(100, 30);
  Running quillmere(tmux);
  ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
  auto clock_seconds = [](const std::string& screen) {
    const std::size_t at = screen.rfind("clock ");
    return at == std::string::npos ? -1.0 : std::atof(screen.c_str() + at + 6);
  };
  const double first = clock_seconds(tmux.capture());
  ASSERT_GE(first, 0) << tmux.capture();
  EXPECT_TRUE(tmux.wait_for([&](const std::string& s) { return clock_seconds(s) >= first + 1.5; },
                            std::chrono::seconds(5)))
      << tmux.capture();
  quit_with_status_0_and_clean_terminal(tmux, quillmere, "q");
}

TEST(TerminalProgram, KeysChooseCommandsAndQEnds) {
  Tmux tmux(80, 25);
  Running quillmere(tmux);
  ASSERT_TRUE(quillmere.wait_for_menu());
  // The keypad's + is told from the main one only in keypad mode; both
  // raise the rate.
  EXPECT_EQ(tmux.format("#{keypad_flag}"), "1");
  tmux.keys("KP+ +");
  EXPECT_TRUE(tmux.wait_for_text("Sample Rate: 000C")) << tmux.capture();
  // Down six times to "c", then Enter: the channel selection.
  tmux.keys("Down Down Down Down Down Down Down Up");
  ASSERT_TRUE(tmux.wait_for([&](const std::string&) {
    auto pane = parse_pane(tmux.capture(true));
    return pane.size() > 13 && pane[13].size() > 4 && pane[13][4].background == red;
  })) << tmux.capture();
  tmux.keys("Enter");
  EXPECT_TRUE(tmux.wait_for_text("Select A/D Channel to read (1,2)")) << tmux.capture();
  // A wrong key beeps: the terminal's bell.
  EXPECT_EQ(tmux.format("#{window_bell_flag}"), "0");
  tmux.keys("x");
  EXPECT_TRUE(
      tmux.wait_for([&](const std::string&) { return tmux.format("#{window_bell_flag}") == "1"; }));
  tmux.keys("2");
  ASSERT_TRUE(quillmere.wait_for_menu());
  // Esc comes through alone, without waiting long for more of a sequence;
  // the message before the beep shows at once.
  auto start = std::chrono::steady_clock::now();
  tmux.keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("Invalid function was called", 1s)) << tmux.capture();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms) << "the beep lasts 0.23 s";
  quit_with_status_0_and_clean_terminal(tmux, quillmere, "Q");
}

// Keys typed at the terminal reach the replay while it plays, and their
// changes show on its screen and on the status line at once; an arrow ends it.
TEST(TerminalProgram, ReplayFollowsTypedKeysLive) {
  Tmux tmux(100, 30);
  Running quillmere(tmux);
  ASSERT_TRUE(quillmere.wait_for_menu());
  tmux.keys("z");
  ASSERT_TRUE(tmux.wait_for_text("Any other key for main menu.")) << tmux.capture();
  tmux.keys("+ +");
  EXPECT_TRUE(tmux.wait_for_text("Buffer Size: FFFF  Sample Rate: 000C  Start: 0000"))
      << tmux.capture();
  EXPECT_TRUE(tmux.wait_for_text(", 20.3 kHz, ")) << "the status line: " << tmux.capture();
  tmux.keys("7 s");
  tmux.keys("Right Escape");
  EXPECT_TRUE(tmux.wait_for_text("Buffer Size: FFF0  Sample Rate: 000C  Start: 0010"))
      << tmux.capture();
  tmux.keys("Up");
  ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
  EXPECT_TRUE(tmux.wait_for_text("Buffer Size: FFF0  Sample Rate: 000C  Start: 0010"));
  quit_with_status_0_and_clean_terminal(tmux, quillmere, "q");
}

// A second Ctrl-C and the signals end the program at once with their
// status, even in the middle of something long; a crash leaves the
// terminal clean too.
TEST(TerminalProgram, BreakAndCrashEndWithTheirStatusAndRestoreTheTerminal) {
  struct Case {
    const char* what;
    int signal_number;  // 0: Ctrl-C typed at the terminal
    bool busy;          // the program is working through a run of beeps
    const char* status;
  };
  const Case cases[] = {
      {"Ctrl-C twice in the channel wait", 0, false, "130"},
      {"Ctrl-C twice among the beeps", 0, true, "130"},
      {"SIGINT", SIGINT, false, "130"},
      {"SIGTERM among the beeps", SIGTERM, true, "143"},
      {"SIGHUP", SIGHUP, false, "129"},
      {"a crash", SIGSEGV, false, "139"},
      {"an abort", SIGABRT, true, "134"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tmux tmux(80, 25);
    Running quillmere(tmux);
    ASSERT_TRUE(quillmere.wait_for_menu());
    tmux.keys("c");
    ASSERT_TRUE(tmux.wait_for_text("Select A/D Channel"));
    // Each wrong key beeps for about 0.14 s of emulated time.
    if (c.busy) tmux.keys("x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x");
    std::this_thread::sleep_for(200ms);
    auto start = std::chrono::steady_clock::now();
    if (c.signal_number == 0)
      tmux.keys("C-c C-c");
    else
      ASSERT_EQ(kill(quillmere.pid(), c.signal_number), 0);
    EXPECT_EQ(quillmere.exit_status(), c.status) << tmux.capture();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "long before the beeps end";
    expect_clean_terminal(tmux);
  }
}

// The program on a private sound server's devices, its drive C: holding
// 3.5 s of noise as NOISE.RAW.
struct NoiseOnAPrivateServer {
  explicit NoiseOnAPrivateServer(std::uint32_t seed) {
    testing_support::write_bytes((dir / "NOISE.RAW").string(),
                                 testing_support::random_bytes(65535, seed));
    for (const auto& [name, value] : server.environment()) command += " " + name + "=" + value;
    command +=
        " " + testing_support::quillmere_binary() + " --input=silence --drive=C:" + dir.string();
  }
  ~NoiseOnAPrivateServer() { std::filesystem::remove_all(dir); }
  NoiseOnAPrivateServer(const NoiseOnAPrivateServer&) = delete;
  NoiseOnAPrivateServer& operator=(const NoiseOnAPrivateServer&) = delete;
  // Whether the server runs, its sink awake.
  bool ready() { return server.running() && server.wake_sink() == 0; }

  testing_support::PrivateSoundServer server{"test_sink"};
  const std::filesystem::path dir = scratch_dir();
  std::string command = "env";
};

// From the menu, k of the noise.
void play_noise(Tmux& tmux) {
  tmux.keys("k");
  ASSERT_TRUE(tmux.wait_for_text("Enter File name")) << tmux.capture();
  tmux.keys("-l C:\\NOISE.RAW");
  tmux.keys("Enter");
}

// Ctrl-C during a playback through the sound server: while the program
// still renders it, and once it has rendered it to its end and waits for
// the device to play that out before its menu. Each time the sound stops,
// the menu comes back at once and says so, and the program goes on. In
// the wait, Ctrl-C used to be taken as one at the menu, which quits; and
// after a stop the device used to be given a long period of the held
// level, which the menu waited out.
TEST(TerminalProgram, CtrlCStopsAPlaybackWhetherRenderedOrBeingHeardOut) {
  NoiseOnAPrivateServer noise(30);
  ASSERT_TRUE(noise.ready()) << "pulseaudio would not start, or its sink would not wake";
  struct Case {
    const char* when;
    std::chrono::milliseconds into;
  };
  // The program renders 3.5 s of sound up to 2.5 s ahead of what is heard.
  const Case cases[] = {{"while it renders", 300ms}, {"while it is heard out", 2500ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Tmux tmux(100, 30);
    Running quillmere(tmux, noise.command);
    ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
    play_noise(tmux);
    ASSERT_TRUE(tmux.wait_for_text("Playing back")) << tmux.capture();
    std::this_thread::sleep_for(c.into);
    const auto pressed = std::chrono::steady_clock::now();
    tmux.keys("C-c");
    EXPECT_TRUE(tmux.wait_for_text("stopped \u2014 Ctrl-C at the menu quits")) << tmux.capture();
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 800ms) << tmux.capture();
    std::this_thread::sleep_for(1100ms);  // a second Ctrl-C soon after would quit
    tmux.keys("q");
    EXPECT_EQ(quillmere.exit_status(), "0");
  }
}

// The "2.1 s left" of a playback's status, in seconds.
std::optional<double> seconds_left(const std::string& status) {
  const std::size_t end = status.find(" s left");
  if (end == std::string::npos) return std::nullopt;
  const std::size_t space = status.rfind(' ', end - 1);
  const std::size_t from = space == std::string::npos ? 0 : space + 1;
  return std::stod(status.substr(from, end - from));
}

// With the long period the program renders up to 2.5 s ahead of what is
// heard. The status line's "left" tells what is still to be heard: it
// used to say "0.0 s left" for the last two seconds of sound.
TEST(TerminalProgram, ThePlaybacksTimeLeftIsWhatIsStillToBeHeard) {
  NoiseOnAPrivateServer noise(31);
  ASSERT_TRUE(noise.ready()) << "pulseaudio would not start, or its sink would not wake";
  Tmux tmux(100, 30);
  Running quillmere(tmux, noise.command);
  ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
  play_noise(tmux);
  struct Told {
    std::chrono::steady_clock::time_point at;
    double left_s;
  };
  std::vector<Told> told;
  const auto give_up = std::chrono::steady_clock::now() + 15s;
  std::chrono::steady_clock::time_point ended;
  for (;;) {
    const auto at = std::chrono::steady_clock::now();
    const std::string status = row_text(parse_pane(tmux.capture(true)), 29);
    if (const std::optional<double> left_s = seconds_left(status)) {
      told.push_back({at, *left_s});
    } else if (!told.empty() || at > give_up) {
      ended = at;
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_GE(told.size(), 10u) << tmux.capture();
  // The program goes back to its menu as the sound ends: no later than
  // what the status said was left, within what the status and the menu
  // take to show and what the device's position is guessed by. Until
  // something is heard the whole is left, however long a freshly started
  // sink takes to begin.
  int checked = 0;
  for (const Told& t : told) {
    if (t.left_s >= 3.5) continue;
    const double still_s = std::chrono::duration<double>(ended - t.at).count();
    EXPECT_LE(still_s, t.left_s + 1.2) << "said " << t.left_s << " s left";
    ++checked;
  }
  EXPECT_GE(checked, 10);
  tmux.keys("q");
  EXPECT_EQ(quillmere.exit_status(), "0");
}

// A stop from outside (SIGTSTP), again and again and whenever it comes
// (here while the program draws the key typed just before): each time the
// shell gets its terminal back as it was, and its fg (SIGCONT) the
// program's screen, title and keys. Ctrl-Z typed at the program is a key.
TEST(TerminalProgram, EachStopFromOutsideGivesTheShellItsTerminalAndFgTheProgramsBack) {
  Tmux tmux(80, 25);
  tmux.set_title("untouched");
  Running quillmere(tmux);
  ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
  const pid_t pid = quillmere.pid();
  const std::string modes = "#{alternate_on} #{cursor_flag} #{keypad_flag} #{pane_title}";
  for (int stop = 1; stop <= 30; ++stop) {
    SCOPED_TRACE(testing::Message() << "stop " << stop);
    // Until the program has read the key, a stop would leave it to the shell.
    const long long read_before = bytes_read(pid);
    tmux.keys("+");
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         read_before >= 0 && bytes_read(pid) == read_before &&
         std::chrono::steady_clock::now() < deadline;)
      std::this_thread::yield();
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(wait_for_state(pid, 'T')) << "the stop was lost: " << tmux.capture();
    EXPECT_TRUE(format_becomes(tmux, modes, "0 1 0 untouched")) << tmux.format(modes);
    EXPECT_TRUE(pane_reads_lines(tmux));
    EXPECT_TRUE(tmux.wait_for_text("Stopped")) << tmux.capture();
    EXPECT_EQ(tmux.capture().find("Return to DOS"), std::string::npos);
    // The shell reads a line only where the terminal hands it lines. Its
    // screen is cleared so that the next stop shows anew; the last fg is
    // followed by the status the program ends with.
    tmux.type_line(stop < 30 ? "clear; fg" : "fg; echo \"ex\"\"it=$?\"");
    ASSERT_TRUE(wait_for_state(pid, 'S')) << tmux.capture();
    char rate[32];
    std::snprintf(rate, sizeof rate, "Sample Rate: %04X", 0x0A + stop);
    EXPECT_TRUE(tmux.wait_for_text(rate)) << tmux.capture();
    EXPECT_TRUE(format_becomes(tmux, "#{alternate_on} #{keypad_flag}", "1 1"));
    EXPECT_TRUE(tmux.wait_for([&](const std::string&) {
      return tmux.format("#{pane_title}").starts_with("p ");
    })) << tmux.format("#{pane_title}");
    EXPECT_FALSE(pane_reads_lines(tmux));
    if (testing::Test::HasFailure()) break;
  }
  tmux.keys("C-z");
  EXPECT_TRUE(tmux.wait_for_text("Invalid function was called")) << tmux.capture();
  EXPECT_NE(process_state(pid), 'T');
  tmux.keys("q");
  EXPECT_EQ(quillmere.exit_status(), "0");
  EXPECT_NE(tmux.capture().find("Stopped"), std::string::npos)
      << "the shell's lines are still there";
  expect_shell_terminal_back(tmux);
  EXPECT_EQ(tmux.format("#{pane_title}"), "untouched");
}

// Every signal that would end the program, on every screen it can be on:
// the break signals with their statuses, every other one as it ends a
// process (128 + its number), and the terminal as the shell had it. A
// file-size limit and a broken pipe are met as failed writes, so their
// signals change nothing (status 0 here) until a break ends the run.
struct SignalScreen {
  const char* name;
  const char* keys;  // tmux keys from the menu; "" for the menu itself
  std::function<bool(const std::string&)> shown;
};

void PrintTo(const SignalScreen& screen, std::ostream* out) {
  *out << screen.name;
}

class SignalOnScreen : public testing::TestWithParam<SignalScreen> {};

TEST_P(SignalOnScreen, EndsWithItsStatusAndRestoresTheTerminal) {
  struct Signal {
    int number;
    int status;
  };
  const Signal signals[] = {
      {SIGINT, 130},
      {SIGTERM, 143},
      {SIGHUP, 129},
      {SIGQUIT, 128 + SIGQUIT},
      {SIGSEGV, 128 + SIGSEGV},
      {SIGABRT, 128 + SIGABRT},
      {SIGBUS, 128 + SIGBUS},
      {SIGFPE, 128 + SIGFPE},
      {SIGILL, 128 + SIGILL},
      {SIGTRAP, 128 + SIGTRAP},
      {SIGSYS, 128 + SIGSYS},
      {SIGUSR1, 128 + SIGUSR1},
      {SIGUSR2, 128 + SIGUSR2},
      {SIGALRM, 128 + SIGALRM},
      {SIGVTALRM, 128 + SIGVTALRM},
      {SIGPROF, 128 + SIGPROF},
      {SIGXCPU, 128 + SIGXCPU},
      {SIGXFSZ, 0},
      {SIGPIPE, 0},
      {SIGIO, 128 + SIGIO},
      {SIGPWR, 128 + SIGPWR},
      {SIGSTKFLT, 128 + SIGSTKFLT},
      {SIGRTMIN, 128 + SIGRTMIN},
      {SIGRTMAX, 128 + SIGRTMAX},
  };
  const SignalScreen& screen = GetParam();
  Tmux tmux(80, 25);
  for (const Signal& s : signals) {
    SCOPED_TRACE(testing::Message() << "signal " << s.number << " (" << strsignal(s.number) << ")");
    tmux.type_line("clear");
    ASSERT_TRUE(
        tmux.wait_for([](const std::string& pane) { return pane.starts_with(Tmux::prompt); }));
    Running quillmere(tmux);
    ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
    if (*screen.keys != 0) tmux.keys(screen.keys);
    ASSERT_TRUE(tmux.wait_for(screen.shown)) << tmux.capture();
    ASSERT_EQ(kill(quillmere.pid(), s.number), 0);
    if (s.status == 0) {
      EXPECT_EQ(quillmere.exit_status(300ms), "") << tmux.capture();
      ASSERT_EQ(kill(quillmere.pid(), SIGTERM), 0);
    }
    EXPECT_EQ(quillmere.exit_status(), std::to_string(s.status == 0 ? 143 : s.status))
        << tmux.capture();
    expect_clean_terminal(tmux);
  }
  // A stop from outside gives the shell its terminal back while the
  // program waits, and fg brings the program's screen back.
  tmux.type_line("clear");
  Running quillmere(tmux);
  ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
  if (*screen.keys != 0) tmux.keys(screen.keys);
  ASSERT_TRUE(tmux.wait_for(screen.shown)) << tmux.capture();
  ASSERT_EQ(kill(quillmere.pid(), SIGTSTP), 0);
  EXPECT_TRUE(tmux.wait_for_text("Stopped")) << tmux.capture();
  EXPECT_TRUE(format_becomes(tmux, "#{alternate_on} #{cursor_flag} #{keypad_flag}", "0 1 0"));
  tmux.type_line("fg");
  EXPECT_TRUE(format_becomes(tmux, "#{alternate_on}", "1"));
  EXPECT_TRUE(tmux.wait_for(screen.shown)) << tmux.capture();
  ASSERT_EQ(kill(quillmere.pid(), SIGTERM), 0);
  EXPECT_TRUE(format_becomes(tmux, "#{alternate_on}", "0"));
  EXPECT_EQ(tmux.format("#{cursor_flag} #{keypad_flag}"), "1 0");
}

bool has(const std::string& pane, const char* text) {
  return pane.find(text) != std::string::npos;
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, SignalOnScreen,
    testing::Values(
        SignalScreen{"menu", "", [](const std::string& p) { return has(p, "Return to DOS"); }},
        SignalScreen{"channel_prompt", "c",
                     [](const std::string& p) { return has(p, "Select A/D Channel"); }},
        // The graph replaces the menu's text with dots.
        SignalScreen{"view", "s", [](const std::string& p) { return !has(p, "Return to DOS"); }},
        SignalScreen{"name_entry", "j",
                     [](const std::string& p) { return has(p, "Enter File name"); }},
        SignalScreen{"browser", "d",
                     [](const std::string& p) { return has(p, "D - Delete File"); }},
        // Silence: the wait for a word goes on until the signal.
        SignalScreen{"word_wait", "t", [](const std::string& p) { return has(p, "Say a word"); }},
        SignalScreen{"replay", "z",
                     [](const std::string& p) { return has(p, "Any other key for main menu"); }}),
    [](const testing::TestParamInfo<SignalScreen>& info) { return std::string(info.param.name); });

TEST(TerminalProgram, SmallTerminalShowsTheNoticeAndGoesOn) {
  Tmux tmux(60, 20);
  Running quillmere(tmux);
  ASSERT_TRUE(tmux.wait_for_text("needs a terminal of 80x25")) << tmux.capture();
  ASSERT_TRUE(tmux.wait_for_text("Train system")) << tmux.capture();
  auto pane = parse_pane(tmux.capture(true));
  EXPECT_EQ(row_text(pane, 19), "Quillmere needs a terminal of 80x25; this one is 60x20");
  EXPECT_TRUE(pane[19][0].reverse);
  EXPECT_EQ(row_text(pane, 1, 0, 13), "║   Quillmere");
  EXPECT_EQ(row_text(pane, 7, 37, 23), "1 .. Forward Play");
  EXPECT_EQ(row_text(pane, 18, 4, 21), "a ........ Word recog") << "row 18 is the last that fits";
  tmux.keys("c");
  EXPECT_TRUE(tmux.wait_for_text("Select A/D Channel")) << "the program goes on";
  quit_with_status_0_and_clean_terminal(tmux, quillmere, "1 x");
}

TEST(TerminalProgram, ResizingRedraws) {
  Tmux tmux(60, 20);
  Running quillmere(tmux);
  ASSERT_TRUE(tmux.wait_for_text("needs a terminal of 80x25"));
  tmux.resize(100, 30);
  EXPECT_TRUE(tmux.wait_for([](const std::string& s) {
    return s.find("Return to DOS") != std::string::npos &&
           s.find("output: none  clock ") != std::string::npos &&
           s.find("needs a") == std::string::npos;
  })) << tmux.capture();
  auto pane = parse_pane(tmux.capture(true));
  EXPECT_EQ(row_text(pane, 7, 37, 17), "1 .. Forward Play");
  EXPECT_EQ(row_text(pane, 21, 4, 24), "q or x.... Return to DOS");
  EXPECT_EQ(pane[7][4].background, red);
  tmux.resize(80, 25);
  EXPECT_TRUE(tmux.wait_for([](const std::string& s) {
    return s.find("output: none  clock ") == std::string::npos &&
           s.find("Return to DOS") != std::string::npos;
  })) << tmux.capture();
  tmux.keys("q");
  EXPECT_EQ(quillmere.exit_status(), "0");
}

// Without pixel graphics (tmux has none) the view's readouts are terminal
// text, in the frame's own rows and columns at 80x25, yellow on the dots.
TEST(TerminalProgram, ViewReadoutsAreTextInThePane) {
  Tmux tmux(80, 25);
  Running quillmere(tmux);
  ASSERT_TRUE(quillmere.wait_for_menu());
  tmux.keys("s PgUp PgUp PgUp PgDn");
  ASSERT_TRUE(tmux.wait_for_text("Cursor O: 0001")) << tmux.capture();
  auto pane = parse_pane(tmux.capture(true));
  EXPECT_EQ(row_text(pane, 1, 0, 14), "Cursor X: 0003");
  EXPECT_EQ(row_text(pane, 2, 0, 49), "Cursor O: 0001⠀⠀Value: 0000⠀⠀⠀Delta Voltage: 0000");
  EXPECT_EQ(row_text(pane, 1, 30, 19), "Delta Time:⠀⠀⠀⠀0002");
  EXPECT_EQ(row_text(pane, 22, 7, 4), "0000") << "Start";
  EXPECT_EQ(pane[1][0].foreground, yellow);
  EXPECT_EQ(pane[22][7].foreground, yellow);
  EXPECT_EQ(pane[4][40].glyph, "\u2836") << "grid and trace as dots, not text";
  EXPECT_EQ(pane[4][40].foreground, light_grey);
  quit_with_status_0_and_clean_terminal(tmux, quillmere, "q q");
}

// A playback at RATE 0 takes hours and the PC's screen says nothing while
// it runs: the status line tells how far it has got, a few times a second.
TEST(TerminalProgram, StatusLineShowsTheProgressOfASlowPlayback) {
  Tmux tmux(100, 30);
  Running quillmere(tmux);
  ASSERT_TRUE(quillmere.wait_for_menu());
  tmux.keys("- - - - - - - - - -");
  ASSERT_TRUE(tmux.wait_for_text("Sample Rate: 0000")) << tmux.capture();
  tmux.keys("p");
  // A sample every 0.23 s: the count of samples played goes up as it plays.
  auto played = [&](int more_than) {
    int count = -1;
    tmux.wait_for(
        [&](const std::string& screen) {
          std::size_t at = screen.find("playing ");
          if (at == std::string::npos) return false;
          std::string progress = screen.substr(at, screen.find('\n', at) - at);
          if (progress.find("/FFFF, 4.3 Hz, 4.2 h left") != 12) return false;
          count = std::stoi(progress.substr(8, 4), nullptr, 16);
          return count > more_than;
        },
        5s);
    return count;
  };
  int first = played(0);
  ASSERT_GT(first, 0) << tmux.capture();
  auto pane = parse_pane(tmux.capture(true));
  EXPECT_EQ(row_text(pane, 29).find("playing 0"), 0u) << "on the status line";
  EXPECT_TRUE(pane[29][0].reverse);
  EXPECT_EQ(row_text(pane, 0, 0, 17), "Playing back ....");
  EXPECT_GT(played(first), first) << tmux.capture();
  EXPECT_NE(row_text(pane, 29).find("Ctrl-C stops"), std::string::npos) << row_text(pane, 29);
  // Ctrl-C stops the playback, not the program; at the menu it quits.
  tmux.keys("C-c");
  ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
  EXPECT_TRUE(tmux.wait_for_text("stopped \u2014 Ctrl-C at the menu quits")) << tmux.capture();
  EXPECT_TRUE(tmux.wait_for_text("Sample Rate: 0000")) << "the settings stay";
  std::this_thread::sleep_for(1100ms);
  tmux.keys("C-c");
  EXPECT_EQ(quillmere.exit_status(), "130");
  expect_clean_terminal(tmux);
}

// Ctrl-C stops every long screen and brings the menu back, saying so on
// the status line with the way out of each; what was recorded stays.
TEST(TerminalProgram, CtrlCStopsEachLongScreenAndTheMenuComesBack) {
  struct Screen {
    const char* keys;
    const char* shown;  // on the PC's screen or the status line
    const char* hint;   // on the status line while it shows
  };
  const Screen screens[] = {
      {"p", "Playing back", "Ctrl-C stops"},
      {"r", "Press any key to begin recording", "any key records, Ctrl-C for the menu"},
      {"r Space", "recording ", "Ctrl-C stops"},
      {"t", "Say a word", "speak, or Ctrl-C for the menu"},
      {"a", "Say a word", "speak, or Ctrl-C for the menu"},
      {"z", "Any other key for main menu", "Ctrl-C stops"},
      {"s", "PgDn/End cursor O", "arrows scroll and zoom"},
      {"c", "Select A/D Channel", ""},
      {"m", "Enter File name", ""},
  };
  Tmux tmux(100, 30);
  Running quillmere(tmux);
  ASSERT_TRUE(quillmere.wait_for_menu());
  // Slow enough that each loop still runs when Ctrl-C comes.
  tmux.keys("+ + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + +");
  ASSERT_TRUE(tmux.wait_for_text("Sample Rate: 002A")) << tmux.capture();
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.keys);
    tmux.keys(screen.keys);
    ASSERT_TRUE(tmux.wait_for_text(screen.shown)) << tmux.capture();
    if (*screen.hint != 0) {
      EXPECT_TRUE(tmux.wait_for_text(screen.hint)) << tmux.capture();
    }
    tmux.keys("C-c");
    ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
    EXPECT_TRUE(tmux.wait_for_text("stopped \u2014 Ctrl-C at the menu quits")) << tmux.capture();
    EXPECT_TRUE(tmux.wait_for_text("Sample Rate: 002A")) << tmux.capture();
    std::this_thread::sleep_for(1100ms);  // a second Ctrl-C soon after would quit
  }
  // Two in a row end the program, whatever runs.
  tmux.keys("p");
  ASSERT_TRUE(tmux.wait_for_text("Playing back")) << tmux.capture();
  tmux.keys("C-c C-c");
  EXPECT_EQ(quillmere.exit_status(), "130");
  expect_clean_terminal(tmux);
}

TEST(TerminalProgram, EveryByteArrivesAsItsGlyphNeverAsAControl) {
  Tmux tmux(80, 25);
  tmux.set_title("untouched");
  // The child is built beside this test.
  std::filesystem::path child_binary =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "every_byte_child";
  Running child(tmux, child_binary.string());
  ASSERT_TRUE(tmux.wait_for_text("hacked")) << tmux.capture();
  auto pane = parse_pane(tmux.capture(true));
  for (int row = 0; row < 8; ++row) {
    std::string bytes;
    for (int code = row * 32; code < row * 32 + 32; ++code) bytes += static_cast<char>(code);
    EXPECT_EQ(row_text(pane, row, 0, 32), testing_support::glyphs(bytes)) << "row " << row;
  }
  EXPECT_EQ(row_text(pane, 10, 0, static_cast<int>(testing_support::attack.size())),
            testing_support::glyphs(testing_support::attack));
  EXPECT_EQ(pane[10][12].foreground, 248) << "light grey, not red";
  EXPECT_EQ(pane[10][12].background, 16);
  EXPECT_TRUE(pane[12][0].blink);
  EXPECT_EQ(pane[12][0].foreground, red);
  // At 80x25 the title holds the status line, never the screen's bytes.
  EXPECT_EQ(tmux.format("#{pane_title}"), "child");
  EXPECT_EQ(tmux.format("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 10,20");
  EXPECT_EQ(row_text(pane, 0, 0, 1), " ") << "the screen was not cleared by the bytes";
  quit_with_status_0_and_clean_terminal(tmux, child, "Enter");
  EXPECT_EQ(tmux.format("#{pane_title}"), "untouched");
}

// The status line says where an input file is once the program listens,
// shows every byte of the file's name as something visible, and keeps the
// name short; the menu's note stands before it.
TEST(TerminalProgram, TheStatusLineShowsWhereTheInputFileIsAndEveryByteOfItsName) {
  std::filesystem::path dir = scratch_dir();
  // 2.9 s, named with a carriage return, a backspace and a byte that is not UTF-8.
  testing_support::write_u8_wav((dir / "a\rb\b\xFF.wav").string(),
                                std::vector<std::uint8_t>(2900, 60), 1, 1000);
  Tmux tmux(130, 26);
  Running quillmere(tmux, testing_support::quillmere_binary() + " --input=\"$(printf \"" +
                              dir.string() + "/a\\rb\\b\\377.wav\")\" --output=none");
  const std::string name = "a\\x0Db\\x08\\xFF.wav";
  auto status_shows = [&](const std::string& what) {
    return tmux.wait_for([&](const std::string&) {
      std::string status = row_text(parse_pane(tmux.capture(true)), 25);
      return status.starts_with("p 18,571 Hz, i 40,107 Hz, forward, channel 1  input: " + name +
                                " " + what) &&
             status.find("  output: none  clock ") != std::string::npos && status.ends_with(" s");
    });
  };
  EXPECT_TRUE(status_shows("0.0 s")) << tmux.capture();
  // The AD573 path records for 2.0 s; the menu then shows the file running on.
  tmux.keys("h");
  ASSERT_TRUE(tmux.wait_for_text("Press any key")) << tmux.capture();
  tmux.keys("Enter");
  EXPECT_TRUE(status_shows("2.")) << tmux.capture();
  EXPECT_TRUE(status_shows("ended")) << tmux.capture();
  quit_with_status_0_and_clean_terminal(tmux, quillmere, "q");
  std::filesystem::remove_all(dir);
}

// A terminal type ncurses does not know: a common one instead, said once
// the screen is back.
TEST(TerminalProgram, AnUnknownTerminalTypeFallsBackToAKnownOne) {
  Tmux tmux(80, 25);
  Running quillmere(tmux, "env TERM=xterm-kitty-unknown " + testing_support::quillmere_binary() +
                              " --input=silence --output=none");
  ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
  quit_with_status_0_and_clean_terminal(tmux, quillmere, "q");
  std::string screen = tmux.capture();
  std::erase(screen, '\n');
  EXPECT_NE(
      screen.find("does not know the terminal type xterm-kitty-unknown; using xterm-256color"),
      std::string::npos)
      << screen;
}

// With no row to spare the status line goes to the terminal's title
// (tmux's pane title); 80x24 shows the PC's 25 rows by leaving a blank one
// out. The title comes back as it was.
TEST(TerminalProgram, WithNoRowToSpareTheStatusIsTheTitle) {
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    Tmux tmux(80, rows);
    tmux.set_title("untouched");
    Running quillmere(tmux);
    ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
    auto title = [&] { return tmux.format("#{pane_title}"); };
    auto title_has = [&](const std::string& text) {
      return tmux.wait_for(
          [&](const std::string&) { return title().find(text) != std::string::npos; });
    };
    if (rows == 24) {
      EXPECT_TRUE(title_has("24 rows show the PC's 25")) << title();
    }
    EXPECT_TRUE(title_has("p 18,571 Hz, i 40,107 Hz, forward, channel 1")) << title();
    auto pane = parse_pane(tmux.capture(true));
    EXPECT_EQ(row_text(pane, 21, 4, 24), "q or x.... Return to DOS");
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for_text("Invalid function was called")) << tmux.capture();
    // At 80x24 the message row stays: the blank row 22 is the one left out.
    EXPECT_EQ(row_text(parse_pane(tmux.capture(true)), rows - 1, 4, 27),
              "Invalid function was called");
    tmux.keys("2");
    EXPECT_TRUE(title_has("reverse")) << title();
    quit_with_status_0_and_clean_terminal(tmux, quillmere, "q");
    EXPECT_EQ(title(), "untouched");
  }
}

TEST(TerminalProgram, TerminalTypesGetWhatTheyCanShow) {
  {
    SCOPED_TRACE("dumb: refused before the terminal is touched");
    Tmux tmux(80, 25);
    Running quillmere(tmux, "env TERM=dumb " + testing_support::quillmere_binary() +
                                " --input=silence --output=none");
    EXPECT_EQ(quillmere.exit_status(), "2");
    EXPECT_TRUE(tmux.wait_for_text("quillmere: the terminal type dumb cannot show"))
        << tmux.capture();
    expect_clean_terminal(tmux);
  }
  {
    SCOPED_TRACE("xterm: its 8 colours");
    Tmux tmux(80, 25);
    Running quillmere(tmux, "env TERM=xterm " + testing_support::quillmere_binary() +
                                " --input=silence --output=none");
    ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
    std::string styled = tmux.capture(true);
    EXPECT_NE(styled.find("\x1b[32m"), std::string::npos) << "green, the menu's colour";
    EXPECT_NE(styled.find("41m"), std::string::npos) << "the red highlight";
    quit_with_status_0_and_clean_terminal(tmux, quillmere, "q");
  }
  for (const char* type : {"linux", "vt100"}) {
    SCOPED_TRACE(type);
    Tmux tmux(100, 30);
    Running quillmere(tmux, std::string("env TERM=") + type + " " +
                                testing_support::quillmere_binary() +
                                " --input=silence --output=none");
    ASSERT_TRUE(quillmere.wait_for_menu()) << tmux.capture();
    ASSERT_TRUE(tmux.wait_for_text("clock ")) << tmux.capture();
    tmux.keys("q");
    EXPECT_EQ(quillmere.exit_status(), "0");
    std::string screen = tmux.capture();
    EXPECT_EQ(screen.find("clock "), std::string::npos) << "no status line left: " << screen;
    EXPECT_EQ(screen.find("Return to DOS"), std::string::npos) << screen;
  }
}

}  // namespace
