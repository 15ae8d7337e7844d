// Figures of the real program farming the simulated game end to end:
// `tarnell --headless` against tarnell-sim through Debian's adb server, in
// real time, for a number of whole laps (Linux only).
//   farm_headless_figures [LAPS] [rapid|smart|7000G] [tarnell-sim arguments...]
// (default: 10 laps of the simulated cellar, rapid chest opening, --seed 11
// --encounters 0.01; "7000G": laps of the scripted quest from the ruins,
// --seed 11 --scene ruins)
// It prints
//  - the share of the laps' wall time that is not the engine's fixed pauses
//    (every sleep of the worker thread, recorded by the preloaded
//    pause_recorder), split into the worker's own computing and its waiting
//    on the device link, with the unit costs of captures, decoding and
//    shell commands measured afterwards on the same server and game with
//    the capture method the program chose; the game's own time (the landing
//    of each input, the encoding of each capture as the game timed it over
//    the laps) taken out as well;
//  - the program's peak resident memory (VmHWM) and what its resident pages
//    belong to at the end;
//  - the lock taps of smart chest opening as the simulated game judged them.
// FFTW's measured plans are kept from run to run in this build's
// bench-user/cache, as on a user's machine after its first run; the figures
// say so when planning still fell inside the timed laps.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/engine/farm/process_figures.h"
#include "common/png_codec.h"
#include "device/adb_device.h"
#include "device/capture/capture_decoding.h"
#include "sim/adb/screencap_answer.h"
#include "tests/kit/growing_file.h"
#include "tests/kit/headless_farm.h"
#include "tests/kit/loopback_only.h"
#include "vision/chest_timing.h"

using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;
using namespace tarnell::sim;
using namespace tarnell::tests;
using namespace tarnell::bench;

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

namespace {

double WallNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Polls until `text` shows in the log after `from`, which then moves past
// it; the system time when it was seen.
std::optional<double> WaitFor(GrowingFile& log, std::size_t& from, const std::string& text,
                              std::chrono::seconds limit) {
  const auto until = Steady::now() + limit;
  while (Steady::now() < until) {
    if (const auto at = log.Read().find(text, from); at != std::string::npos) {
      from = at + text.size();
      return WallNow();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

struct UnitCosts {
  double capture = 0, encode = 0, decode = 0, cursor = 0, date_command = 0, input_command = 0;
};

template <typename Body>
double MeanSeconds(int times, Body&& body) {
  const auto start = Steady::now();
  for (int i = 0; i < times; ++i) body();
  return std::chrono::duration<double>(Steady::now() - start).count() / times;
}

// What the simulated device does to a frame for a capture by `method`.
std::vector<std::uint8_t> DeviceEncoding(CaptureMethod method, const cv::Mat& frame, int png_level) {
  if (method == CaptureMethod::Png) return EncodePng(frame, png_level);
  std::vector<std::uint8_t> raw = RawScreencap(frame, 1, 16);
  return method == CaptureMethod::RawGzip ? GzipBytes(raw, 1) : raw;
}

// The method the program's speed test chose last ("截图方式: raw"); PNG when it logged none.
CaptureMethod ChosenMethod(const std::string& log) {
  const std::string mark = "截图方式: ";
  const auto at = log.rfind(mark);
  if (at == std::string::npos) return CaptureMethod::Png;
  const auto from = at + mark.size();
  const std::string name = log.substr(from, log.find_first_of("\r\n", from) - from);
  for (const CaptureMethod method : {CaptureMethod::Raw, CaptureMethod::RawGzip})
    if (name == CaptureMethodName(method)) return method;
  return CaptureMethod::Png;
}

// The same server and game, after the program has stopped, by the method it captured with.
UnitCosts MeasureUnitCosts(CaptureMethod method, int png_level) {
  AdbDevice device("127.0.0.1:" + std::to_string(HeadlessFarm::kPort));
  UnitCosts costs;
  std::span<const std::uint8_t> bytes;
  costs.capture = MeanSeconds(20, [&] { bytes = device.CaptureWith(method); });
  cv::Mat frame;
  costs.decode = MeanSeconds(20, [&] { frame = DecodeCapture(method, bytes).frame; });
  std::vector<std::uint8_t> encoded;
  costs.encode = MeanSeconds(20, [&] { encoded = DeviceEncoding(method, frame, png_level); });
  costs.cursor = MeanSeconds(20, [&] { getCursorCoordinates(frame); });
  costs.date_command = MeanSeconds(20, [&] { device.Shell("date +%s.%N", std::chrono::seconds(5)); });
  costs.input_command = MeanSeconds(10, [&] { device.Shell("input tap 1 1", std::chrono::seconds(5)); });
  return costs;
}

// A value given to tarnell-sim, or the game's default.
double SimArgument(const std::vector<std::string>& arguments, const std::string& name, double fallback) {
  const auto at = std::find(arguments.begin(), arguments.end(), name);
  return at != arguments.end() && at + 1 != arguments.end() ? std::stod(*(at + 1)) : fallback;
}

// FFTW's saved wisdom as it stands: it grows when a size it did not know is
// planned (each new size in a process saves it again, so its time says nothing).
std::string SavedWisdom() {
  std::ifstream in(fs::path(FIGURES_CACHE_FOLDER) / "tarnell" / "fftw-wisdom.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

int Field(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? std::stoi(m[1]) : -1;
}

// What the simulated game has done so far: captures, their encoding and commands.
struct GameCounts {
  int captures = 0, commands = 0;
  double encoding = 0;  // seconds
  std::string line;     // all the game printed of itself
};

// The game's counts now, from the figures it prints when sent SIGUSR1.
std::optional<GameCounts> GameCountsNow(const HeadlessFarm& farm) {
  const std::size_t before = farm.SimulatedGameOutput().size();
  const auto pid = farm.SimulatedGamePid();
  if (!pid || ::kill(*pid, SIGUSR1) != 0) return std::nullopt;
  const std::regex counts(
      R"(tarnell-sim so far: .* ([0-9]+) captures \(([0-9.]+) s encoding\), ([0-9]+) commands, faults:[^\n]*)");
  for (int i = 0; i < 50; ++i) {
    const std::string output = farm.SimulatedGameOutput();
    std::smatch m;
    if (output.size() > before &&
        std::regex_search(output.cbegin() + static_cast<std::ptrdiff_t>(before), output.cend(), m, counts))
      return GameCounts{std::stoi(m[1]), std::stoi(m[3]), std::stod(m[2]), m[0].str()};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// Where the figures' laps begin and end in the log.
struct LapMarks {
  std::string first_start;  // seen once, before the first lap
  std::string end_prefix;   // followed by the lap's number
  std::string end_suffix;
};

LapMarks MarksOf(const std::string& mode) {
  // A dungeon lap starts at the first arrival at the inn; a "7000G" lap with its first step.
  if (mode == "7000G") return {"第一步: 开始诅咒之旅...", "第", "次\"7000G\"完成"};
  return {"因为没有遇到战斗或宝箱, 跳过恢复", "已完成", "次"};
}

}  // namespace

int main(int argc, char** argv) {
  const bool isolated = EnterLoopbackOnlyNamespace();
  const int laps = argc > 1 ? std::atoi(argv[1]) : 10;
  const std::string chest = argc > 2 ? argv[2] : "rapid";
  const bool gold = chest == "7000G";
  std::vector<std::string> sim_arguments{"--seed", "11", "--encounters", "0.01"};
  if (gold) sim_arguments = {"--seed", "11", "--scene", "ruins"};
  if (argc > 3) sim_arguments.assign(argv + 3, argv + argc);
  if (laps < 1 || (chest != "rapid" && chest != "smart" && !gold)) {
    std::fprintf(stderr, "usage: %s [LAPS] [rapid|smart|7000G] [tarnell-sim arguments...]\n", argv[0]);
    return 2;
  }
  const LapMarks marks = MarksOf(chest);
  if (!isolated) std::printf("no loopback-only namespace here: the release check may use the network\n");

  HeadlessFarm farm;
  if (const std::string error = farm.MakeEmulator(sim_arguments); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  auto settings = farm.Settings();
  settings["_SMARTDISARMCHEST"] = chest == "smart";
  settings["_SPELLSKILLCONFIG"] = {"KANTIOS", "LAHALITO", "FPS"};
  if (gold) {
    settings["_FARMTARGET"] = "7000G";
    settings["_FARMTARGET_TEXT"] = "7000G";
  }
  const fs::path pauses = farm.adb().folder() / "pauses.txt";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LD_PRELOAD", PAUSE_RECORDER);
  environment.insert("TARNELL_PAUSE_LOG", QString::fromStdString(pauses.string()));
  environment.insert("XDG_CACHE_HOME", FIGURES_CACHE_FOLDER);
  if (!farm.Start(settings, environment)) {
    std::fprintf(stderr, "tarnell did not start\n");
    return 1;
  }
  const std::int64_t pid = *farm.ProgramPid();
  std::printf("tarnell --headless (pid %lld) against tarnell-sim", static_cast<long long>(pid));
  for (const auto& a : sim_arguments) std::printf(" %s", a.c_str());
  std::printf(gold ? "; %d laps of \"%s\"\n" : "; %d laps, %s chest opening\n", laps, chest.c_str());
  std::fflush(stdout);

  std::optional<fs::path> log_file;
  for (int i = 0; i < 600 && !(log_file = farm.LogFile()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!log_file) return 1;
  GrowingFile log(*log_file);
  std::size_t seen = 0;
  const auto start = WaitFor(log, seen, marks.first_start, std::chrono::seconds(300));
  if (!start) {
    std::fprintf(stderr, "the program never began its first lap\n");
    return 1;
  }
  // The log of the timed laps begins after the mark that starts them.
  const std::size_t log_start = seen;
  const CpuTimes cpu_start = ReadCpuTimes(pid);
  const std::string wisdom_start = SavedWisdom();
  const std::optional<GameCounts> game_start = GameCountsNow(farm);
  std::optional<double> end;
  std::vector<double> lap_ends{*start};
  for (int lap = 1;
       lap <= laps && (end = WaitFor(log, seen, marks.end_prefix + std::to_string(lap) + marks.end_suffix,
                                     std::chrono::seconds(900)));
       ++lap) {
    lap_ends.push_back(*end);
    const PauseFigures lap_paused = SumPauses(pauses, lap_ends[lap - 1], *end);
    const double lap_wall = *end - lap_ends[lap - 1];
    std::printf("  lap %d: %.1f s, not fixed pauses %.1f s (%.1f%%)\n", lap, lap_wall,
                lap_wall - lap_paused.requested, 100 * (lap_wall - lap_paused.requested) / lap_wall);
    std::fflush(stdout);
  }
  if (!end) {
    std::fprintf(stderr, "a lap took more than 900 s\n");
    return 1;
  }
  const CpuTimes cpu_end = ReadCpuTimes(pid);
  const std::optional<GameCounts> game_end = GameCountsNow(farm);
  const MemoryFigures memory = ReadMemoryFigures(pid);
  farm.Stop();
  const double landing = SimArgument(sim_arguments, "--latency", 0.25);
  const CaptureMethod method = ChosenMethod(log.Read());
  const UnitCosts unit =
      MeasureUnitCosts(method, static_cast<int>(SimArgument(sim_arguments, "--png-level", 6)));
  farm.EndSimulatedGame();
  // The game's own summary as the timed laps ended, the start before them included.
  const std::string sim_output = game_end ? game_end->line : std::string();

  const PauseFigures paused = SumPauses(pauses, *start, *end);
  const double wall = *end - *start;
  const double rest = wall - paused.requested;
  const double worker_cpu = cpu_end.Thread(paused.worker) - cpu_start.Thread(paused.worker);
  const double process_cpu = cpu_end.process - cpu_start.process;
  std::printf("\nper lap: %.2f s wall, %.2f s fixed pauses asked for (%.2f s slept)\n", wall / laps,
              paused.requested / laps, paused.slept / laps);
  std::printf("share not fixed pauses: %.1f%% (%.2f s per lap)\n", 100 * rest / wall, rest / laps);
  std::printf("  worker thread computing (matching, decoding, engine, logging): %.2f s per lap (%.1f%%)\n",
              worker_cpu / laps, 100 * worker_cpu / wall);
  std::printf("  worker waiting on the device link and for the processor: %.2f s per lap (%.1f%%)\n",
              (rest - worker_cpu) / laps, 100 * (rest - worker_cpu) / wall);
  std::printf("  whole process computing: %.2f s per lap\n", process_cpu / laps);

  // The game's counts over the timed laps.
  const int captures = game_start && game_end ? game_end->captures - game_start->captures : -1;
  const int commands = game_start && game_end ? game_end->commands - game_start->commands : -1;
  const double encoding = game_start && game_end ? game_end->encoding - game_start->encoding : 0;
  // The log of the same laps, up to the end of the last one's mark.
  const std::string laps_log = log.Read().substr(log_start, seen - log_start);
  // Clock readings of smart chest opening: one per sample, decision and opening.
  const int date_commands = Count(laps_log, "[chest_open:Sample:") + Count(laps_log, "] - s = ") +
                            Count(laps_log, "开始智能开箱(?)...");
  const int checks = Count(laps_log, "搜索到疑似");
  if (captures > 0 && commands > 0) {
    const int inputs = commands - date_commands;
    std::printf(
        "device traffic per lap: %.1f captures, %.1f input commands, %.1f clock readings; %.1f template "
        "checks\n",
        1.0 * captures / laps, 1.0 * inputs / laps, 1.0 * date_commands / laps, 1.0 * checks / laps);
    std::printf(
        "unit costs by %s: capture through adb %.1f ms (the game's encoding in it %.1f ms), decode %.1f "
        "ms, "
        "cursor search on a whole frame %.1f ms, clock reading %.1f ms, input command %.1f ms (the game "
        "answers an input once it has landed)\n",
        std::string(CaptureMethodName(method)).c_str(), 1000 * unit.capture, 1000 * unit.encode,
        1000 * unit.decode, 1000 * unit.cursor, 1000 * unit.date_command, 1000 * unit.input_command);
    std::printf(
        "estimated per lap: captures %.2f s (the game's encoding %.2f s), decoding %.2f s, input commands "
        "%.2f s, clock readings %.2f s, matching and the rest of the computing %.2f s\n",
        captures * unit.capture / laps, captures * unit.encode / laps, captures * unit.decode / laps,
        inputs * unit.input_command / laps, date_commands * unit.date_command / laps,
        worker_cpu / laps - captures * unit.decode / laps);
    // What any client would wait for: the game's landing of each input and its
    // encoding of each capture, as the game timed it.
    const double device_own = inputs * landing + encoding;
    std::printf(
        "the simulated device's own time: %.2f s per lap (%.1f%%; %.2f s of it encoding captures); not fixed "
        "pauses without it: %.1f%%\n",
        device_own / laps, 100 * device_own / wall, encoding / laps, 100 * (rest - device_own) / wall);
  }
  if (SavedWisdom() != wisdom_start)
    std::printf(
        "transform sizes new to the saved wisdom were planned inside the timed laps (seconds each): "
        "run again for the figures of a machine past its first run\n");
  std::printf("\npeak resident memory (VmHWM): %.1f MiB; resident at the end %.1f MiB\n", memory.peak_mib,
              memory.resident_mib);
  std::printf("resident at the end by mapping:\n");
  for (const auto& [name, mib] : memory.TopMappings(12)) std::printf("  %7.1f MiB  %s\n", mib, name.c_str());
  std::printf("threads at the end: %d\n", memory.threads);

  const int hits = Field(sim_output, R"(lock taps: ([0-9]+) hits)");
  const int misses = Field(sim_output, R"(hits, ([0-9]+) misses)");
  if (hits >= 0 && misses >= 0 && hits + misses > 0)
    std::printf("\n%s chest opening end to end: %d lock taps, %d hits, %d misses, hit rate %.1f%%\n",
                chest.c_str(), hits + misses, hits, misses, 100.0 * hits / (hits + misses));
  std::printf("%s\n", sim_output.c_str());
  return 0;
}
