// tarnell-sim: the simulated game on an ADB device port, in real time.
//   tarnell-sim [--port N] [--seed N] [--faults FILE] [--fault-inbox FOLDER] [--latency SECONDS]
//               [--jitter SECONDS] [--reaction SECONDS] [--start DUNGEON] [--scene SCENE]
//               [--revivals N] [--encounters RATE] [--random-faults RATE] [--png-level 0-9]
//               [--raw-header 12|16] [--raw-format 1-4] [--gzip yes|no] [--emulator PATH]
//               [--screen WxH]
// --screen: the screen `wm size` reports (default 900x1600); 1600x900 turns
// every capture to landscape. The capture options shape the device's screencap (screencap_answer.h):
// PNG's zlib level (default 6, as Android's), the raw dump's header length
// (16 as from Android 9, 12 before) and pixel format (1 RGBA_8888; 2 to 4
// are refused by Tarnell, so it keeps to PNG), and whether the shell has gzip.
// --scene starts the game at a story scene (SceneNames(): "time_leap", "ruins", ...).
// --emulator only names the launcher that started it, so that the
// emulator's kill sequence finds this process by that name. --fault-inbox:
// fault scripts dropped into that folder while the game runs are armed from
// then on (fault_inbox.h).
// Prints "tarnell-sim: fault NAME" as each fault shows. Runs until SIGINT or
// SIGTERM, or until another device has taken its port while it was away;
// then prints what the game went through.
// Exit status 2: bad arguments or fault script, 3: port taken.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#endif

#include <fmt/format.h>

#include "common/clock.h"
#include "sim/adb/adb_test_device.h"
#include "sim/fault_inbox.h"
#include "sim/sim_game.h"
#include "sim/sim_service_handler.h"

using namespace tarnell::common;
using namespace tarnell::sim;

namespace {

volatile std::sig_atomic_t stop_requested = 0;
void RequestStop(int) { stop_requested = 1; }
volatile std::sig_atomic_t figures_requested = 0;
void RequestFigures(int) { figures_requested = 1; }

struct Options {
  int port = 16384;
  ScreencapOptions screencap;
  std::optional<std::string> fault_inbox;
  SimOptions game;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  if (argc % 2 == 0) return std::nullopt;
  try {
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string name = argv[i], value = argv[i + 1];
      if (name == "--port") {
        options.port = std::stoi(value);
      } else if (name == "--seed") {
        options.game.seed = static_cast<std::uint32_t>(std::stoul(value));
      } else if (name == "--latency") {
        options.game.input_latency = std::stod(value);
      } else if (name == "--jitter") {
        options.game.input_jitter = std::stod(value);
      } else if (name == "--reaction") {
        options.game.input_reaction = std::stod(value);
      } else if (name == "--start") {
        options.game.start_dungeon = value;
      } else if (name == "--scene") {
        const auto scenes = SceneNames();
        if (std::find(scenes.begin(), scenes.end(), value) == scenes.end()) {
          std::fprintf(stderr, "tarnell-sim: no scene %s; the scenes are: %s\n", value.c_str(),
                       fmt::format("{}", fmt::join(scenes, " ")).c_str());
          return std::nullopt;
        }
        options.game.start_scene = value;
      } else if (name == "--screen") {
        if (std::sscanf(value.c_str(), "%dx%d", &options.game.screen_width, &options.game.screen_height) != 2)
          return std::nullopt;
      } else if (name == "--revivals") {
        options.game.revivals = std::stoi(value);
      } else if (name == "--encounters") {
        options.game.encounter_rate = std::stod(value);
      } else if (name == "--random-faults") {
        options.game.random_fault_rate = std::stod(value);
      } else if (name == "--png-level") {
        options.screencap.png_level = std::stoi(value);
      } else if (name == "--raw-header") {
        options.screencap.raw_header_bytes = std::stoi(value);
      } else if (name == "--raw-format") {
        options.screencap.pixel_format = static_cast<std::uint32_t>(std::stoul(value));
      } else if (name == "--gzip") {
        if (value != "yes" && value != "no") return std::nullopt;
        options.screencap.gzip = value == "yes";
      } else if (name == "--faults") {
        std::ifstream in(value);
        if (!in) return std::nullopt;
        std::string error;
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const auto faults = ParseFaultScript(text, &error);
        if (!faults) {
          std::fprintf(stderr, "bad fault line: %s\n", error.c_str());
          return std::nullopt;
        }
        options.game.faults = *faults;
      } else if (name == "--fault-inbox") {
        options.fault_inbox = value;
      } else if (name != "--emulator") {
        return std::nullopt;
      }
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const ScreencapOptions& screencap = options.screencap;
  if (options.port <= 0 || options.port > 65535 || options.game.screen_width <= 0 ||
      options.game.screen_height <= 0 || screencap.png_level < 0 || screencap.png_level > 9 ||
      (screencap.raw_header_bytes != 12 && screencap.raw_header_bytes != 16) || screencap.pixel_format < 1 ||
      screencap.pixel_format > 4)
    return std::nullopt;
  return options;
}

// `heading` is "tarnell-sim" for the summary at the end, another word for figures on the way.
std::string Summary(const std::string& heading, const SimRecord& r, double encoding_seconds) {
  return fmt::format(
      "{}: {} laps, {} rests, {} battles ({} phases), {} chests (lock taps: {} hits, {} misses), "
      "{} recoveries, {} revivals, {} gold, {} relaunches, {} captures ({:.2f} s encoding), {} commands, "
      "faults: {}",
      heading, r.laps, r.rests, r.battles, r.battle_phases, r.chests_opened, r.lock_hits, r.lock_misses,
      r.recoveries, r.revivals, r.gold, r.relaunches, r.captures, encoding_seconds, r.commands.size(),
      fmt::join(r.faults, " "));
}

void Deliver(const InboxDelivery& delivery, SimGame& game) {
  for (const std::string& error : delivery.errors) std::fprintf(stderr, "tarnell-sim: %s\n", error.c_str());
  if (!delivery.faults.empty()) game.Arm(delivery.faults);
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(
        stderr,
        "usage: %s [--port N] [--seed N] [--faults FILE] [--fault-inbox FOLDER] [--latency SECONDS]\n"
        "          [--jitter SECONDS] [--reaction SECONDS] [--start DUNGEON] [--scene SCENE]\n"
        "          [--revivals N] [--encounters RATE] [--random-faults RATE] [--png-level 0-9]\n"
        "          [--raw-header 12|16] [--raw-format 1-4] [--gzip yes|no] [--emulator PATH]\n"
        "          [--screen WxH]\n",
        argv[0]);
    return 2;
  }
  SimOptions game_options = options->game;
  game_options.fault_shown = [](const std::string& name) {
    std::printf("tarnell-sim: fault %s\n", name.c_str());
    std::fflush(stdout);
  };
  auto game = std::make_shared<SimGame>(MakeSystemClock(), game_options);
  auto handler = std::make_shared<SimServiceHandler>(game, options->screencap);
  AdbTestDevice device(handler);
  const auto port = static_cast<std::uint16_t>(options->port);
  if (!device.Start(port)) {
    std::fprintf(stderr, "tarnell-sim: port %d is taken\n", options->port);
    return 3;
  }
  std::printf("tarnell-sim: the simulated game listens on 127.0.0.1:%d (seed %u)\n", options->port,
              options->game.seed);
  std::fflush(stdout);
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
#ifndef _WIN32
  // Benchmarks read the counts at the start and the end of the laps they
  // time; SA_RESTART lets the device's blocking socket calls go on through it.
  struct sigaction figures {};
  figures.sa_handler = RequestFigures;
  figures.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &figures, nullptr);
#endif
  bool serving = true;
  while (!stop_requested) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (options->fault_inbox) Deliver(TakeFaultInbox(*options->fault_inbox), *game);
    // A device that is gone refuses connections, as an emulator that went away does.
    const bool online = game->Online();
    if (serving && !online) device.Stop();
    if (!serving && online && !device.Start(port)) {
      // The emulator's recovery started another game on the port meanwhile: this one is not wanted.
      std::printf("tarnell-sim: port %d was taken while the device was away\n", options->port);
      break;
    }
    serving = online;
    if (handler->TakeDropRequest()) device.DropConnections();
    if (figures_requested) {
      figures_requested = 0;
      std::printf("%s\n", Summary("tarnell-sim so far", game->Record(), handler->EncodingSeconds()).c_str());
      std::fflush(stdout);
    }
  }
  if (serving) device.Stop();
  std::printf("%s\n", Summary("tarnell-sim", game->Record(), handler->EncodingSeconds()).c_str());
  return 0;
}
