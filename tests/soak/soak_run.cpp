#include "soak/soak_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "soak/key_script_generator.h"
#include "soak/run_checks.h"
#include "soak/sandbox.h"

extern char** environ;

namespace soak {

namespace {
namespace fs = std::filesystem;

struct Exit {
  int status = -1;  // the exit code, or 128 + the signal
  bool timed_out = false;
};

// The program runs as nobody when the soak runs as root: a typed name may
// lead anywhere on this computer (a DOS root is this computer's root), and
// what random keys type must not reach the files of the machine.
constexpr uid_t nobody = 65534;

// Runs the program in `work` with its output streams in `io`, killing it
// after `timeout_seconds`.
Exit run_program(const std::vector<std::string>& arguments, const Sandbox& box,
                 int timeout_seconds) {
  // Everything the child needs is made before the fork: it may then only
  // make system calls.
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::string out = (box.io / "stdout").string(), err = (box.io / "stderr").string();
  // A delete typed in the browser goes to a trash of the run's own.
  std::vector<std::string> variables = {"XDG_DATA_HOME=" + (box.io / "trash").string()};
  for (char** v = environ; *v != nullptr; ++v)
    if (!std::string_view(*v).starts_with("XDG_DATA_HOME=")) variables.emplace_back(*v);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  bool drop_root = geteuid() == 0;
  pid_t child = fork();
  if (child == 0) {
    if (drop_root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
      _exit(126);
    if (chdir(box.work.c_str()) != 0) _exit(126);
    int in_fd = open("/dev/null", O_RDONLY);
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(126);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (child < 0) return {};
  Exit exit;
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd ready{pidfd, POLLIN, 0};
  if (pidfd < 0 || poll(&ready, 1, timeout_seconds * 1000) == 0) {
    kill(child, SIGKILL);
    exit.timed_out = true;
  }
  if (pidfd >= 0) close(pidfd);
  int status = 0;
  waitpid(child, &status, 0);
  exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit;
}

std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The program makes files only; folders others make there (a sound
// server's) are none of its doing.
std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (!entry.is_directory()) names.insert(entry.path().string());
  return names;
}

// What the program says when a run ends before its key script is typed.
std::size_t keys_untyped(const std::string& err) {
  std::size_t at = err.find("quillmere: the run ended with ");
  std::size_t untyped = 0, total = 0;
  if (at != std::string::npos &&
      std::sscanf(err.c_str() + at,
                  "quillmere: the run ended with %zu of the key script's %zu keys", &untyped,
                  &total) == 2)
    return untyped;
  return 0;
}

// The lines of stderr that a run may end with; any other is a fault.
bool only_expected_messages(const std::string& err) {
  static constexpr std::string_view expected[] = {
      "quillmere: the run ended with ",
      "quillmere: the input has ended while the program waits for a word",
  };
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = std::min(err.find('\n', at), err.size());
    std::string_view line(err.data() + at, end - at);
    bool known = false;
    for (std::string_view e : expected) known = known || line.starts_with(e);
    if (!known) return false;
    at = end + 1;
  }
  return true;
}

// The host options of a run, drawn at random: the input file or silence,
// a WAV output or none, a D/A log or none, now and then another clock.
struct Outputs {
  bool wav = false, da_log = false;
  int rate_hz = 8000;
  double clock_hz = 4'772'727.0;
};

std::vector<std::string> arguments_for(const RunSettings& settings, const Sandbox& box,
                                       std::mt19937_64& random, Outputs& outputs) {
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
  std::vector<std::string> a{settings.binary, "--keys=" + (box.io / "keys.txt").string(),
                             "--screen-dump=" + (box.io / "dump").string(),
                             "--max-seconds=" + std::to_string(settings.max_emulated_seconds),
                             std::string("--drive=") + drive_letter + ":" + box.drive.string()};
  // An input that has ended stops a wait for a word, and with it the run:
  // now and then only, so that most runs go on past the word commands.
  a.push_back(chance(0.95) ? "--input=" + (box.io / "words.wav").string() : "--input=silence");
  if (settings.input_loop && chance(0.9)) a.push_back("--input-loop");
  outputs.wav = chance(0.5);
  outputs.da_log = chance(0.3);
  if (outputs.wav) {
    static constexpr int rates[] = {1000, 4000, 8000, 11025, 22050};
    outputs.rate_hz = rates[random() % 5];
    a.push_back("--output=" + (box.io / "out.wav").string());
    a.push_back("--output-rate=" + std::to_string(outputs.rate_hz));
  } else {
    a.push_back("--output=none");
  }
  if (outputs.da_log) a.push_back("--da-log=" + (box.io / "da.log").string());
  if (chance(0.1)) {
    static constexpr const char* clocks[] = {"1", "4.77", "8", "33.3"};
    const char* mhz = clocks[random() % 4];
    outputs.clock_hz = std::stod(mhz) * 1e6;
    a.push_back(std::string("--cpu-mhz=") + mhz);
  }
  return a;
}

std::string command_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& a : arguments) line += (line.empty() ? "" : " ") + a;
  return line;
}

// The checks on the run's own outputs; "" when all hold.
std::string check_outputs(const RunSettings& settings, const Sandbox& box, const Exit& exit,
                          const Outputs& outputs) {
  if (exit.status < 0) return "the program did not start";
  if (exit.status == 126 || exit.status == 127) return "the program could not be run as nobody";
  if (exit.timed_out)
    return "no end after " + std::to_string(settings.timeout_seconds) + " s: a hang";
  if (exit.status != 0 && exit.status != 3) return "exit status " + std::to_string(exit.status);
  std::string err = slurp(box.io / "stderr");
  if (err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos)
    return "a sanitizer report";
  if (!only_expected_messages(err)) return "the program said: " + err;
  bool dumped = fs::exists(box.io / "dump");
  if (exit.status == 3 && !dumped) return "no screen dump at the time limit";
  if (dumped)
    if (std::string why = check_screen_dump(box.io / "dump"); !why.empty()) return "dump: " + why;
  std::uint64_t last_write = 0;
  if (outputs.da_log)
    if (std::string why = check_da_log(box.io / "da.log", outputs.clock_hz, last_write);
        !why.empty())
      return "D/A log: " + why;
  if (last_write > (settings.max_emulated_seconds + 1) * outputs.clock_hz)
    return "a D/A write after the time limit";
  if (outputs.wav) {
    std::uint64_t frames = 0;
    if (std::string why = check_wav(box.io / "out.wav", outputs.rate_hz, frames); !why.empty())
      return "WAV: " + why;
    // The file covers the run up to its last D/A write at least.
    if (outputs.da_log &&
        static_cast<double>(frames) + 1 < last_write / outputs.clock_hz * outputs.rate_hz)
      return "the WAV ends before the last D/A write";
  }
  return "";
}

// One run from `seed` in a fresh sandbox at `path`, every check made.
struct Attempt {
  Sandbox box;
  std::size_t keys = 0;
  Exit exit;
  std::string failure;  // "" when every check held
};

Attempt attempt(const RunSettings& settings, std::uint64_t seed, const fs::path& path) {
  std::mt19937_64 random(seed);
  fs::remove_all(path);
  Attempt a;
  a.box = Sandbox::make(path, random, geteuid() == 0 ? nobody : geteuid());
  GeneratedScript script = random_key_script(random, settings.keys_per_run);
  a.keys = script.keys;
  std::ofstream(a.box.io / "keys.txt", std::ios::binary) << script.text;
  Outputs outputs;
  std::vector<std::string> arguments = arguments_for(settings, a.box, random, outputs);
  std::ofstream(a.box.io / "command")
      << "cd " << a.box.work.string() << " && " << command_line(arguments) << "\n";

  TreeSnapshot before(a.box.base, {a.box.root, a.box.io});
  std::set<std::string> top_before = files_in("/");
  a.exit = run_program(arguments, a.box, settings.timeout_seconds);
  a.failure = check_outputs(settings, a.box, a.exit, outputs);
  if (a.failure.empty())
    a.failure = before.changes_in(TreeSnapshot(a.box.base, {a.box.root, a.box.io}));
  if (a.failure.empty() && files_in("/") != top_before) a.failure = "a new file in /";
  return a;
}

// The name of the first output that differs between two runs' io folders.
std::string differing_output(const fs::path& one, const fs::path& other) {
  for (const char* name : {"dump", "out.wav", "da.log", "stdout", "stderr"})
    if (fs::exists(one / name) != fs::exists(other / name) ||
        slurp(one / name) != slurp(other / name))
      return name;
  return "";
}
}  // namespace

RunOutcome soak_run(const RunSettings& settings, std::uint64_t seed, bool keep) {
  RunOutcome outcome;
  outcome.sandbox = settings.scratch / ("run-" + std::to_string(seed));
  Attempt first = attempt(settings, seed, outcome.sandbox);
  outcome.keys = first.keys;
  std::string failure = first.failure;
  // Now and then the same run again: it must give the same outputs, since
  // the emulated PC is deterministic at max speed.
  if (failure.empty() && seed % settings.repeat_one_in == 0) {
    fs::path first_io = outcome.sandbox.string() + ".first-io";
    fs::remove_all(first_io);
    fs::rename(first.box.io, first_io);
    Attempt again = attempt(settings, seed, outcome.sandbox);
    failure = again.failure;
    if (failure.empty() && again.exit.status != first.exit.status)
      failure = "the same run again ended with another status";
    if (std::string name = differing_output(first_io, again.box.io);
        failure.empty() && !name.empty())
      failure =
          "the same run again gave another " + name + " (the first in " + first_io.string() + ")";
    if (failure.empty()) fs::remove_all(first_io);
  }
  if (!failure.empty()) {
    outcome.failure = failure + "\n  seed " + std::to_string(seed) + ", kept in " +
                      outcome.sandbox.string() + "\n  " + slurp(first.box.io / "command") +
                      slurp(first.box.io / "stderr");
    return outcome;
  }
  std::size_t untyped = keys_untyped(slurp(first.box.io / "stderr"));
  outcome.keys_typed = first.keys - untyped;
  outcome.ending = first.exit.status == 3 ? RunOutcome::Ending::time_limit
                   : untyped > 0          ? RunOutcome::Ending::ended_early
                                          : RunOutcome::Ending::whole_script;
  if (!keep) fs::remove_all(outcome.sandbox);
  return outcome;
}

}  // namespace soak
