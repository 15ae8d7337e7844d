// A fault soak of the real program: `tarnell --headless` farms tarnell-sim
// through Debian's adb server in real time (a lap is some 2 to 5 minutes, one
// with a never-ending battle 7 more); every lap the soak draws a fault from
// all that the simulated game can show and the two it does itself (the adb
// server and the emulator killed by their process ids), every kind once
// before any kind again; a closing lap without a fault follows when the last
// lap's fault needs one to show that farming goes on; then it ends the
// program at a drawn moment with SIGTERM or SIGINT, as a user closing it
// would, and checks the clean end: status 0 and the log's last line written.
// Linux only.
//
//   tarnell_soak [LAPS] [--seed N] [--build FOLDER] [--faults NAME,NAME,...]
//
//   LAPS      laps to farm (default 5)
//   --seed    draws the faults, their moments, the ending and the game (default 1)
//   --build   runs the tarnell and tarnell-sim of another build folder, a
//             sanitizer build for one; default: this build's
//   --faults  draws only from these (names as printed in the table)
//
// It prints, per fault kind, how many were drawn, met (the game showed it or
// the kill reached its process), cured (the program's log shows a cure of that
// kind within the fault's window) and survived (cured, and a lap was
// completed after it); the faults drawn but never met (a failure of the
// soak's design, not of the program); the laps completed; the crashes (the
// program ending by itself, an end after the signal other than status 0 with
// the log complete, "脚本因异常停止" in its log, a sanitizer report in its
// output); and whether config.json is byte-identical at the end apart from
// _KARMAADJUST.
// Exit status 0 when nothing crashed, every lap was completed, every fault
// was met and survived, the end was clean and the settings are unchanged; 1
// otherwise; 2 for a bad command line or a soak that could not start.
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench/soak/soak_run.h"
#include "tests/kit/loopback_only.h"

using namespace tarnell::bench;
using namespace tarnell::tests;

namespace {

std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  std::istringstream in(list);
  for (std::string name; std::getline(in, name, ',');) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

std::optional<SoakOptions> ParseOptions(int argc, char** argv) {
  SoakOptions options;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string argument = argv[i];
      const bool has_value = i + 1 < argc;
      if (argument == "--seed" && has_value) {
        options.seed = static_cast<std::uint32_t>(std::stoul(argv[++i]));
      } else if (argument == "--build" && has_value) {
        options.build = argv[++i];
      } else if (argument == "--faults" && has_value) {
        options.kinds = Names(argv[++i]);
      } else if (!argument.starts_with("--")) {
        options.laps = std::stoi(argument);
      } else {
        return std::nullopt;
      }
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (options.laps < 1) return std::nullopt;
  for (const std::string& kind : options.kinds) {
    if (!FindSoakFault(kind)) {
      std::fprintf(stderr, "no fault is named %s\n", kind.c_str());
      return std::nullopt;
    }
  }
  return options;
}

struct Tally {
  int drawn = 0, met = 0, cured = 0, survived = 0;
};

// True when every fault met survived.
bool PrintFaults(const SoakResult& result) {
  std::map<std::string, Tally> tallies;
  bool all_survived = true;
  for (const Injection& injection : result.injections) {
    Tally& t = tallies[injection.fault->name];
    ++t.drawn;
    t.met += injection.met;
    t.cured += injection.cured;
    t.survived += injection.survived;
    if (injection.met && !injection.survived) all_survived = false;
  }
  std::printf("\n%-18s %6s %6s %6s %9s\n", "fault", "drawn", "met", "cured", "survived");
  for (const auto& [name, t] : tallies) {
    std::printf("%-18s %6d %6d %6d %9d\n", name.c_str(), t.drawn, t.met, t.cured, t.survived);
  }
  return all_survived;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: %s [LAPS] [--seed N] [--build FOLDER] [--faults NAME,NAME,...]\nfaults:", argv[0]);
    for (const SoakFault& fault : SoakFaults()) std::fprintf(stderr, " %s", fault.name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  if (!EnterLoopbackOnlyNamespace())
    std::printf("no loopback-only namespace here: the release check may use the network\n");
  std::printf(
      "soak: %d laps, seed %u, %s\n", options->laps, options->seed,
      options->build ? ("the programs of " + options->build->string()).c_str() : "this build's programs");
  std::fflush(stdout);

  SoakResult result;
  try {
    result = RunSoak(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the soak could not start: %s\n", e.what());
    return 2;
  }
  const bool all_survived = PrintFaults(result);
  std::printf("\nlaps completed: %d of %d\n", result.laps_completed, options->laps);
  std::printf("ending: %s\n", result.ending.empty() ? "none (the program had ended)" : result.ending.c_str());
  std::printf("crashes: %zu\n", result.crashes.size());
  for (const std::string& crash : result.crashes) std::printf("  %s\n", crash.c_str());
  std::printf("soak design failures: %zu\n", result.design_failures.size());
  for (const std::string& failure : result.design_failures) std::printf("  %s\n", failure.c_str());
  std::printf("clean end (status 0, log complete): %s\n", result.clean_end ? "yes" : "no");
  for (const std::string& note : result.notes) std::printf("note: %s\n", note.c_str());
  std::printf("\"错误: \" lines in the log: %d\n", result.error_lines);
  std::printf("config.json byte-identical apart from _KARMAADJUST: %s\n",
              result.config_unchanged ? "yes" : "no");
  const bool passed = result.crashes.empty() && result.laps_completed == options->laps && all_survived &&
                      result.design_failures.empty() && result.clean_end && result.config_unchanged;
  return passed ? 0 : 1;
}
