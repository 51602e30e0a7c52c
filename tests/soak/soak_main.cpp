// quillmere_soak: random key scripts against the real program, many at a
// time, every run checked. See scripts/soak.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "soak/soak_run.h"

namespace {

// What the command line sets, with the defaults for what it leaves out. A seed in `one_run`
// replaces the whole many-run loop by that single run.
struct Settings {
  soak::RunSettings run;
  unsigned jobs = 2;
  double wall_seconds = 0;     // 0: no limit
  std::uint64_t key_goal = 0;  // 0: no goal
  std::uint64_t seed = std::random_device{}();
  std::optional<std::uint64_t> one_run;
};

const char usage[] =
    "quillmere_soak --binary=PATH [--jobs=N] [--seconds=S] [--keys=N] [--seed=N]\n"
    "               [--keys-per-run=N] [--max-seconds=S] [--timeout=S] [--scratch=DIR]\n"
    "               [--run=SEED]\n"
    "Runs random key scripts against the program until S seconds have passed or N keys\n"
    "have been typed; --run=SEED repeats one run and keeps its folder.\n";

// Takes arguments of the form name=value alone and throws the usage text for anything else. A
// value that is no number throws from the std::sto functions instead, and main prints whichever
// message it gets.
Settings parse(int argc, char** argv) {
  Settings s;
  // The process id keeps two soaks running at once out of each other's folders.
  s.run.scratch =
      std::filesystem::temp_directory_path() / ("quillmere-soak-" + std::to_string(getpid()));
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Split at the first '=', so a path may hold further ones.
    std::size_t equals = a.find('=');
    if (equals == std::string::npos) throw std::invalid_argument(usage);
    std::string name = a.substr(0, equals), value = a.substr(equals + 1);
    if (name == "--binary")
      s.run.binary = value;
    else if (name == "--jobs")
      s.jobs = static_cast<unsigned>(std::stoul(value));
    else if (name == "--seconds")
      s.wall_seconds = std::stod(value);
    else if (name == "--keys")
      s.key_goal = std::stoull(value);
    else if (name == "--seed")
      s.seed = std::stoull(value);
    else if (name == "--keys-per-run")
      s.run.keys_per_run = std::stoul(value);
    else if (name == "--max-seconds")
      s.run.max_emulated_seconds = std::stod(value);
    else if (name == "--timeout")
      s.run.timeout_seconds = std::stoi(value);
    else if (name == "--scratch")
      s.run.scratch = value;
    else if (name == "--run")
      s.one_run = std::stoull(value);
    else
      throw std::invalid_argument(usage);
  }
  // With no jobs there would be no worker to set `stop`, and the progress thread would never end.
  if (s.run.binary.empty() || s.jobs == 0) throw std::invalid_argument(usage);
  // The program runs in a folder of its own.
  s.run.binary = std::filesystem::absolute(s.run.binary).string();
  return s;
}

// Looks for the option's text in what the program prints for --help, leaving out its error output.
// If the pipe cannot be opened, the option counts as unknown.
bool knows_option(const std::string& binary, const std::string& option) {
  std::string command = "'" + binary + "' --help 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string help;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) help.append(buffer, n);
  pclose(pipe);
  return help.find(option) != std::string::npos;
}

// `mutex` guards all the counters while the threads run: the workers add to them and the progress
// thread reads them.
struct Totals {
  std::mutex mutex;
  std::uint64_t runs = 0, keys = 0, keys_typed = 0, whole_scripts = 0, time_limits = 0,
                ended_early = 0, failures = 0;
};

// The caller holds the mutex, or has joined the other threads, so that the figures belong
// together.
void report(const Totals& t, double seconds, std::FILE* to) {
  // uint64_t is not the same type on every platform, while %llu wants exactly unsigned long long.
  auto n = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
  std::fprintf(to,
               "%llu runs in %.0f s: %llu keys typed (%.0f keys/s) of %llu in the scripts; %llu "
               "runs typed their whole script, %llu stopped at the time limit, %llu ended early "
               "(a quit, an input that ended); %llu failed\n",
               n(t.runs), seconds, n(t.keys_typed), t.keys_typed / seconds, n(t.keys),
               n(t.whole_scripts), n(t.time_limits), n(t.ended_early), n(t.failures));
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  try {
    settings = parse(argc, argv);
  } catch (const std::exception& e) {
    std::fputs(e.what(), stderr);
    // 2 stands for a bad command line; 1 means that a run failed and 0 that none did.
    return 2;
  }
  // Asked once, before any thread starts; from then on the workers share the settings and just
  // read them.
  settings.run.input_loop = knows_option(settings.run.binary, "--input-loop");
  std::filesystem::create_directories(settings.run.scratch);
  // The single run takes its seed as given, without the mixing done below, and returns before the
  // clean-up, so the scratch folder stays.
  if (settings.one_run) {
    soak::RunOutcome outcome = soak::soak_run(settings.run, *settings.one_run, /*keep=*/true);
    std::printf("%s\n", outcome.failure.empty()
                            ? ("passed; folder " + outcome.sandbox.string()).c_str()
                            : outcome.failure.c_str());
    return outcome.failure.empty() ? 0 : 1;
  }
  std::printf("soak: seed %llu, %u jobs, %zu keys a run, %s\n",
              static_cast<unsigned long long>(settings.seed), settings.jobs,
              settings.run.keys_per_run, settings.run.binary.c_str());
  std::fflush(stdout);

  Totals totals;
  // Each worker takes the next number in one atomic step, so no two do the same run.
  std::atomic<std::uint64_t> next_run{0};
  std::atomic<bool> stop{false};
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  auto worker = [&] {
    // `stop` is looked at between runs, so a run under way when the goal is reached is still
    // finished and counted.
    while (!stop) {
      std::uint64_t index = next_run++;
      // The run's seed depends on the main seed and the run's number, not on the thread that picks
      // it up, so another --jobs leaves the seed of run 7, say, unchanged.
      std::seed_seq sequence{settings.seed, index};
      std::uint64_t run_seed = 0;
      // The sequence yields 32-bit words, and two of them fill the 64-bit seed.
      sequence.generate(reinterpret_cast<std::uint32_t*>(&run_seed),
                        reinterpret_cast<std::uint32_t*>(&run_seed) + 2);
      soak::RunOutcome outcome = soak::soak_run(settings.run, run_seed);
      // Taken after the run has ended, so the runs go on side by side and just the counting waits.
      // Printing a failure under the lock also keeps whole lines together.
      std::lock_guard lock(totals.mutex);
      ++totals.runs;
      totals.keys += outcome.keys;
      totals.keys_typed += outcome.keys_typed;
      switch (outcome.ending) {
        case soak::RunOutcome::Ending::whole_script:
          ++totals.whole_scripts;
          break;
        case soak::RunOutcome::Ending::time_limit:
          ++totals.time_limits;
          break;
        case soak::RunOutcome::Ending::ended_early:
          ++totals.ended_early;
          break;
        case soak::RunOutcome::Ending::failed:
          ++totals.failures;
          std::printf("FAILED: %s\n", outcome.failure.c_str());
          std::fflush(stdout);
          break;
      }
      // A few failures are enough to go on with; their folders stay.
      if (totals.failures >= 5 || (settings.key_goal && totals.keys_typed >= settings.key_goal) ||
          (settings.wall_seconds > 0 && elapsed() >= settings.wall_seconds))
        stop = true;
    }
  };
  std::thread progress([&] {
    while (!stop) {
      // 600 waits of 100 ms make about a minute between reports, yet the thread notices `stop`
      // within about a tenth of a second and does not hold up the end.
      for (int i = 0; i < 600 && !stop; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (stop) break;
      std::lock_guard lock(totals.mutex);
      report(totals, elapsed(), stderr);
    }
  });
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < settings.jobs; ++i) workers.emplace_back(worker);
  // A worker leaves its loop once `stop` is set, so after these joins the progress thread is on
  // its way out too. After both, the totals can be read without the lock.
  for (std::thread& w : workers) w.join();
  progress.join();
  report(totals, elapsed(), stdout);
  std::error_code ignored;
  // The folders are removed only when no run failed. The error_code form does not throw, so a
  // removal that fails leaves the exit status as it is.
  if (totals.failures == 0) std::filesystem::remove_all(settings.run.scratch, ignored);
  return totals.failures == 0 ? 0 : 1;
}
