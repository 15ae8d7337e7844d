/*
 * Drives a whole soak from one thread: it starts a farm, injects one drawn fault per lap, signals
 * the program to end, then fills in a SoakResult. Poll does the watching; it reads the game's
 * output and the program's log, and turns new text into met faults, cures and an unexpected end.
 * WaitUntil repeats Poll, so laps, cure windows and the wait before the ending differ only in
 * their condition and limit. Progress is kept as offsets into the two texts, which ties each cure
 * and each lap summary to what came before it. Start must come first, because it opens the log
 * that Poll reads, and Judge last, because it needs the final text.
 */
#include "bench/soak/soak_run.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "tests/kit/growing_file.h"
#include "tests/kit/headless_farm.h"

namespace tarnell::bench {
using namespace tarnell::tests;

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto kPoll = 200ms;
constexpr auto kLapStartLimit = 15min;  // from one lap's end to the next one's Edge of Town
// The note that Lap writes when this limit passes spells out the 20 minutes, so change both
// together.
constexpr auto kLapLimit = 20min;       // a never-ending battle alone holds a lap for 400 s
constexpr double kEarliestInjection = 5, kLatestInjection = 120;  // seconds into a lap
constexpr double kLatestEnd = 60;                                 // seconds after the last lap
// The crash text in End repeats this figure in words.
constexpr auto kEndLimit = 30s;

// The rest of the line after this prefix is compared with SoakFault::name, so it must be the bare
// name.
const std::string kFaultShown = "tarnell-sim: fault ";
const std::string kLapStart = "当前状态: State.EoT";
const std::string kLapDone = "已完成";  // the lap summary's first words, then the count
// What the program logs as it ends on a signal, the last line last.
const std::string kStopping = "收到退出信号，正在停止任务并退出程序...";
// The newline is part of the text, so a last line that was cut short does not pass for a complete
// log.
const std::string kLastLine = "程序已退出。\n";

// Where the next lap summary begins at or after `from`; npos when there is none.
std::size_t NextLapSummary(const std::string& log, std::size_t from) {
  for (auto at = log.find(kLapDone, from); at != std::string::npos; at = log.find(kLapDone, at + 1)) {
    // The words count as a summary only with a digit right behind them; any other use of them is
    // stepped over.
    const std::size_t digit = at + kLapDone.size();
    if (digit < log.size() && log[digit] >= '0' && log[digit] <= '9') return at;
  }
  return std::string::npos;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The one setting the program itself writes is the karma count.
std::string WithoutKarmaCount(const std::string& settings_text) {
  static const std::regex karma(R"("_KARMAADJUST": "[^"]*")");
  return std::regex_replace(settings_text, karma, "\"_KARMAADJUST\": \"\"");
}

// Counts matches that do not overlap. `what` must not be empty, or the search would stay at one
// place forever.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

int SanitizerReports(const std::string& output) {
  int n = 0;
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    n += Count(output, mark);
  return n;
}

std::string SignalName(int signal) { return signal == SIGTERM ? "SIGTERM" : "SIGINT"; }

std::string EndText(const ProgramEnd& end) {
  return end.signalled ? fmt::format("ended by signal {}", end.code)
                       : fmt::format("exited with status {}", end.code);
}

// Where the earliest of the cures ends in the log after `from`, or absent.
std::optional<std::size_t> CureEnd(const std::string& log, std::size_t from,
                                   const std::vector<std::vector<std::string>>& cures) {
  // Each line is searched from the end of the one before it, so a sequence counts only in its
  // order. From 100, a first line at 150 of 10 bytes and a second at 200 of 5 end at 205; if
  // another cure ends at 180, the result is 180. The offset is one past the cure's last matched
  // text.
  std::optional<std::size_t> earliest;
  for (const auto& lines : cures) {
    std::size_t at = from;
    for (const std::string& line : lines) {
      at = log.find(line, at);
      if (at == std::string::npos) break;
      at += line.size();
    }
    if (at != std::string::npos && (!earliest || at < *earliest)) earliest = at;
  }
  return earliest;
}

class Soak {
 public:
  // Members are initialised in the order of their declaration: farm_ must stay declared before
  // inbox_ and game_, whose paths come from it.
  explicit Soak(const SoakOptions& options)
      : options_(options),
        random_(options.seed),
        farm_(options.build ? FarmBinaries::InBuild(*options.build) : FarmBinaries::ThisBuild()),
        inbox_(farm_.adb().folder() / "inbox"),
        game_(farm_.emulator() / "tarnell-sim.log") {}

  SoakResult Run() {
    Start();
    bool all_laps = true;
    for (int lap = 1; lap <= options_.laps && all_laps; ++lap) all_laps = Lap(lap, true);
    // The faults of the last lap get a lap of their own to show that farming goes on.
    if (all_laps && NeedsClosingLap()) {
      std::printf("closing lap, without a fault\n");
      std::fflush(stdout);
      Lap(options_.laps + 1, false);
    }
    // Runs before End, since a program that has been told to stop can no longer finish a cure.
    AwaitCureWindows();
    End();
    Judge();
    return result_;
  }

 private:
  // The generator yields 32 bits, so dividing by 2^32 gives a share from 0 up to but not including
  // 1. A draw of 2147483648 between 5 and 120 gives 62.5.
  double Uniform(double low, double high) { return low + (high - low) * (random_() / 4294967296.0); }

  void Start() {
    fs::create_directories(inbox_);
    const std::string made = farm_.MakeEmulator(
        {"--seed", std::to_string(options_.seed), "--encounters", "0.01", "--fault-inbox", inbox_.string()});
    // MakeEmulator reports failure as a non-empty text. Exceptions thrown in Start leave RunSoak,
    // and main turns them into exit status 2.
    if (!made.empty()) throw std::runtime_error(made);
    auto settings = farm_.Settings();
    settings["_SPELLSKILLCONFIG"] = {"KANTIOS", "LAHALITO", "FPS"};
    if (!farm_.Start(settings)) throw std::runtime_error("tarnell did not start: " + farm_.ConsoleOutput());
    config_before_ = ReadText(farm_.work() / "config.json");
    // 600 tries 100 ms apart make up the minute named in the error below.
    for (int i = 0; i < 600 && !farm_.LogFile(); ++i) std::this_thread::sleep_for(100ms);
    const auto file = farm_.LogFile();
    if (!file) throw std::runtime_error("tarnell wrote no log within a minute: " + farm_.ConsoleOutput());
    log_.emplace(*file);
  }

  // Reads what the game and the program wrote since the last poll.
  void Poll() {
    // The game's output first: a cure cannot come before the fault it answers.
    const std::string& game = game_.Read();
    // A fault found in this poll gets the log length of the previous poll as its starting point,
    // because its cure may already stand in the text read just now. With 4000 bytes before and
    // 4600 now, a cure at 4300 still counts.
    const std::size_t log_before = log_seen_;
    log_seen_ = log_->Read().size();
    for (auto at = game.find(kFaultShown, game_seen_); at != std::string::npos;
         at = game.find(kFaultShown, game_seen_)) {
      const auto end = game.find('\n', at);
      // A line still being written is left alone; game_seen_ has not moved past it, so the next
      // poll reads it whole.
      if (end == std::string::npos) break;
      Met(game.substr(at + kFaultShown.size(), end - at - kFaultShown.size()), log_before);
      game_seen_ = end + 1;
    }
    CheckCures();
    // closing_ keeps an end that the soak itself asked for from being counted as a crash, and
    // ended_ keeps a crash from being recorded twice.
    if (!ended_ && !closing_ && !farm_.Running()) {
      ended_ = farm_.WaitForEnd(0ms);
      result_.crashes.push_back("the program ended by itself: " + EndText(*ended_));
    }
  }

  // Credits the oldest injection of that name still unmet, so two draws of one kind need two
  // reports. A report without a waiting injection changes nothing.
  void Met(const std::string& name, std::size_t log_from) {
    for (Injection& injection : result_.injections) {
      if (injection.met || injection.fault->action != SoakAction::SimulatorScript ||
          injection.fault->name != name)
        continue;
      injection.met = true;
      injection.met_at = Steady::now();
      injection.log_from = log_from;
      std::printf("    %s met\n", name.c_str());
      std::fflush(stdout);
      return;
    }
  }

  // A cure counts when it is complete within its fault's window; later lines
  // belong to something else.
  void CheckCures() {
    const std::string& log = log_->text();
    for (Injection& injection : result_.injections) {
      if (!injection.met || injection.cured || injection.window_closed) continue;
      // A fault without listed cures is cured as soon as it is met, with log_from as its end;
      // surviving it then takes only a lap summary after that point.
      const auto cured = injection.fault->cures.empty()
                             ? std::optional<std::size_t>(injection.log_from)
                             : CureEnd(log, injection.log_from, injection.fault->cures);
      // The cure is tested before the window, so one found in the very poll in which the window
      // runs out still counts. Once window_closed is set, the injection is not looked at again.
      if (cured) {
        injection.cured = true;
        injection.cure_end = *cured;
        std::printf("    %s cured after %.0f s\n", injection.fault->name.c_str(),
                    std::chrono::duration<double>(Steady::now() - injection.met_at).count());
        std::fflush(stdout);
      } else if (Steady::now() > injection.met_at + injection.fault->cure_window) {
        injection.window_closed = true;
        std::printf("    %s not cured within %lld s\n", injection.fault->name.c_str(),
                    static_cast<long long>(injection.fault->cure_window.count()));
        std::fflush(stdout);
      }
    }
  }

  bool NeedsClosingLap() const {
    for (const Injection& injection : result_.injections) {
      // An unmet fault also asks for the closing lap, which gives it one more chance to show
      // itself.
      if (!injection.met || injection.log_from >= last_lap_start_) return true;
    }
    return false;
  }

  // Ends when every fault met is cured or past its window.
  void AwaitCureWindows() {
    const auto settled = [this] {
      for (const Injection& injection : result_.injections) {
        // Unmet faults do not hold up the wait, as they have no window running. The 10 minute
        // limit equals the longest window in the fault table, the 600 s of "endless".
        if (injection.met && !injection.cured && !injection.window_closed) return false;
      }
      return true;
    };
    WaitUntil(settled, 10min);
  }

  // Polls until `done` or `limit`; `each` runs at every poll. False when the limit passed or the program
  // ended.
  bool WaitUntil(const std::function<bool()>& done, Steady::duration limit,
                 const std::function<void()>& each = {}) {
    const auto until = Steady::now() + limit;
    while (true) {
      // The condition is tested on freshly read text and before the end of the program, so a lap
      // whose summary was written just before a crash still counts as completed. Even a limit of
      // zero gives one poll.
      Poll();
      if (each) each();
      if (done()) return true;
      if (ended_ || Steady::now() >= until) return false;
      std::this_thread::sleep_for(kPoll);
    }
  }

  // Every kind once before any kind again: a soak of as many laps as kinds meets them all.
  const SoakFault* DrawFault() {
    // most_per_run is checked only at a refill, which is enough because a kind enters the bag once
    // per round. "wipe" with its limit of 2 is left out from the third round on.
    if (bag_.empty()) {
      for (const SoakFault& fault : SoakFaults()) {
        const bool wanted = options_.kinds.empty() || std::find(options_.kinds.begin(), options_.kinds.end(),
                                                                fault.name) != options_.kinds.end();
        if (wanted && (fault.most_per_run == 0 || drawn_[fault.name] < fault.most_per_run))
          bag_.push_back(&fault);
      }
    }
    // Happens when every wanted kind has used up its limit, as with "wipe" alone after two draws;
    // the lap then runs without a fault.
    if (bag_.empty()) return nullptr;
    const auto at = bag_.begin() + random_() % bag_.size();
    const SoakFault* fault = *at;
    bag_.erase(at);
    ++drawn_[fault->name];
    return fault;
  }

  void Inject(const SoakFault& fault, int lap, double after_seconds) {
    result_.injections.push_back({&fault, lap, after_seconds});
    // The reference holds only until the next push_back into injections, so it must not outlive
    // this call.
    Injection& injection = result_.injections.back();
    std::optional<pid_t> target;
    switch (fault.action) {
      case SoakAction::SimulatorScript: {
        // Renamed once whole: the game reads only finished scripts.
        const fs::path part = inbox_ / fmt::format("{:04}.part", result_.injections.size());
        // The temporary stream is closed at the end of this statement, so the script is on disk in
        // full before the rename. A scripted fault stays unmet until Poll sees the game report it.
        std::ofstream(part) << fault.script << "\n";
        fs::rename(part, fs::path(part).replace_extension(".faults"));
        return;
      }
      case SoakAction::KillAdbServer:
        target = farm_.AdbServerPid();
        break;
      case SoakAction::KillEmulator:
        target = farm_.SimulatedGamePid();
        break;
    }
    // A kill is met at once, without a report from the game. With no process found it stays unmet,
    // and Judge lists it as a design failure.
    injection.met = target && ::kill(*target, SIGKILL) == 0;
    injection.met_at = Steady::now();
    injection.log_from = log_seen_;
    std::printf("    %s %s\n", fault.name.c_str(), injection.met ? "done" : "found no process to kill");
    std::fflush(stdout);
  }

  // A lap with a fault drawn for it when `draw`.
  bool Lap(int lap, bool draw) {
    std::size_t start = std::string::npos;
    // Also stores the offset in `start`. Searching from lap_mark_ skips the visits to this state
    // that lie before the last lap's summary.
    const auto began = [&] { return (start = log_->text().find(kLapStart, lap_mark_)) != std::string::npos; };
    if (!WaitUntil(began, kLapStartLimit)) {
      result_.notes.push_back(fmt::format("lap {} never began", lap));
      return false;
    }
    lap_mark_ = start + kLapStart.size();
    last_lap_start_ = start;
    const auto lap_began = Steady::now();
    const SoakFault* fault = draw ? DrawFault() : nullptr;
    // No number is drawn for a fault armed at the start. The kinds, moments and ending share one
    // generator, so an added or dropped draw changes everything after it for the same seed.
    const double after = !fault || fault->at_lap_start ? 0 : Uniform(kEarliestInjection, kLatestInjection);
    if (!fault) {
      if (draw) std::printf("lap %d: no fault left to draw\n", lap);
    } else if (fault->at_lap_start) {
      std::printf("lap %d: %s, armed as the lap starts\n", lap, fault->name.c_str());
    } else {
      std::printf("lap %d: %s, %.0f s into the lap\n", lap, fault->name.c_str(), after);
    }
    std::fflush(stdout);
    bool injected = !fault;
    const auto inject_when_due = [&] {
      if (injected || std::chrono::duration<double>(Steady::now() - lap_began).count() < after) return;
      injected = true;
      Inject(*fault, lap, after);
    };
    // The number is enclosed on both sides, so lap 1 does not match the summary of lap 11.
    const std::string done_text = kLapDone + std::to_string(lap) + "次\"";
    std::size_t done = std::string::npos;
    const auto completed = [&] {
      return (done = log_->text().find(done_text, lap_mark_)) != std::string::npos;
    };
    // Injection runs at each poll before the check for completion, so a fault that falls due in
    // the poll that sees the summary is still sent.
    const bool ended = WaitUntil(completed, kLapLimit, inject_when_due);
    // A lap shorter than the drawn moment hands its fault to the next one.
    if (!injected && !ended_) Inject(*fault, lap, after);
    if (!ended) {
      if (!ended_) result_.notes.push_back(fmt::format("lap {} did not end within 20 minutes", lap));
      return false;
    }
    lap_mark_ = done + done_text.size();
    // The closing lap is not counted: with 5 laps asked for it is number 6, and the result stays
    // 5.
    result_.laps_completed = std::min(lap, options_.laps);
    std::printf("  lap %d completed after %.0f s\n", lap,
                std::chrono::duration<double>(Steady::now() - lap_began).count());
    std::fflush(stdout);
    return true;
  }

  // The user closes the program at a moment of their own.
  void End() {
    // A program that has already ended gets no signal; `ending` stays empty, which main prints as
    // none.
    if (ended_) return;
    const double wait = Uniform(0, kLatestEnd);
    // The condition is never true, so this waits out the drawn time while still polling for cures
    // and for a crash.
    WaitUntil([] { return false; },
              std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(wait)));
    if (ended_) return;
    const int signal = random_() % 2 ? SIGTERM : SIGINT;
    // Must be set before the signal, as the Poll below finds the program gone and would otherwise
    // record a crash.
    closing_ = true;
    farm_.Signal(signal);
    const auto end = farm_.WaitForEnd(kEndLimit);
    if (!end) {
      result_.crashes.push_back(fmt::format("the program did not end within 30 s of {}", SignalName(signal)));
      result_.ending = SignalName(signal) + ": still running, killed";
      farm_.Stop();
      return;
    }
    result_.ending =
        fmt::format("{} {:.0f} s after the last lap: {}", SignalName(signal), wait, EndText(*end));
    if (end->signalled || end->code != 0)
      result_.crashes.push_back(fmt::format("after {} the program {}", SignalName(signal), EndText(*end)));
    // Picks up the lines the program wrote while it was shutting down, which the check of the
    // log's end needs.
    Poll();
    const std::string& log = log_->text();
    const bool log_complete = log.find(kStopping) != std::string::npos && log.ends_with(kLastLine);
    if (!log_complete)
      result_.crashes.push_back(
          fmt::format("after {} the log does not end with the program's last line", SignalName(signal)));
    result_.clean_end = !end->signalled && end->code == 0 && log_complete;
  }

  void Judge() {
    Poll();
    const std::string& log = log_->text();
    for (Injection& injection : result_.injections) {
      if (!injection.met) {
        result_.design_failures.push_back(
            fmt::format("{} (lap {}) was drawn but never met: the lap never reached its trigger",
                        injection.fault->name, injection.lap));
        continue;
      }
      // The summary must begin at or after the end of the cure: with a cure ending at 5200, a
      // summary at 5100 proves nothing, while one at 6000 shows that farming went on.
      injection.survived = injection.cured && NextLapSummary(log, injection.cure_end) != std::string::npos;
    }
    // Lap rows are judged where the program keeps a lap history.
    if (fs::exists(farm_.work() / "history.sqlite"))
      result_.notes.push_back("history.sqlite exists; its lap rows are not read by this soak");
    if (const int stops = Count(log, "脚本因异常停止"))
      result_.crashes.push_back(fmt::format("{} time(s) \"脚本因异常停止\" in the log", stops));
    if (const int reports = SanitizerReports(farm_.ConsoleOutput()))
      result_.crashes.push_back(fmt::format("{} sanitizer report(s) in the program's output", reports));
    // Reports from the simulated game become notes, not crashes, because the program is what the
    // soak judges.
    if (const int reports = SanitizerReports(game_.Read()))
      result_.notes.push_back(fmt::format("{} sanitizer report(s) in the simulated game's output", reports));
    result_.error_lines = Count(log, "] - 错误: ");
    result_.config_unchanged =
        WithoutKarmaCount(ReadText(farm_.work() / "config.json")) == WithoutKarmaCount(config_before_);
  }

  SoakOptions options_;
  std::mt19937 random_;
  HeadlessFarm farm_;
  fs::path inbox_;
  GrowingFile game_;
  std::optional<GrowingFile> log_;
  std::string config_before_;
  // game_seen_ is an offset into the game's output; the other three are offsets into the program's
  // log and must not be mixed with it.
  std::size_t game_seen_ = 0, log_seen_ = 0, lap_mark_ = 0, last_lap_start_ = 0;
  std::vector<const SoakFault*> bag_;  // the kinds still to draw in this round
  // Counts over the whole run, not per round, since most_per_run limits the run.
  std::map<std::string, int> drawn_;
  std::optional<ProgramEnd> ended_;  // the program's end before the soak closed it
  bool closing_ = false;
  SoakResult result_;
};

}  // namespace

// A Soak serves one run. The result outlives it: its fault pointers lead into the static table of
// SoakFaults, not into the Soak.
SoakResult RunSoak(const SoakOptions& options) { return Soak(options).Run(); }

}  // namespace tarnell::bench
