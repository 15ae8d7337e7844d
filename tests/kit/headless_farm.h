#pragma once
// The real program farming the simulated game in real time: `tarnell
// --headless` in a scratch work folder, against tarnell-sim through Debian's
// adb server. The simulated game is not running at the start: the program's
// connection recovery finds the endpoint refusing and runs the emulator
// launcher of sim/launcher, which starts tarnell-sim.
//
// A HeadlessFarm holds the adb server (AdbServerEnvironment) for its whole
// life, its own or one it shares with other farms; the destructor ends the program and the simulated game it
// launched, each by its own process id. The program checks for a release at its start, so enter a
// loopback-only namespace first (loopback_only.h). Linux only. Link `tarnell_testkit_e2e`. Not thread-safe;
// no event loop needed.
#include <QProcess>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <nlohmann/json.hpp>

#include "tests/kit/adb_server_environment.h"

namespace tarnell::tests {

// The programs a farm runs: by default those of this build.
struct FarmBinaries {
  std::filesystem::path program;  // tarnell
  std::filesystem::path sim;      // tarnell-sim
  static FarmBinaries ThisBuild();
  // The same programs in another build folder (a sanitizer build, say).
  static FarmBinaries InBuild(const std::filesystem::path& build_folder);
};

// How the program ended: by its own exit (with `code`) or by a signal (`code` its number).
struct ProgramEnd {
  bool signalled = false;
  int code = 0;
};

class HeadlessFarm {
 public:
  static constexpr std::uint16_t kPort = AdbServerEnvironment::kTestDevicePort;

  // Throws std::runtime_error as AdbServerEnvironment does.
  explicit HeadlessFarm(FarmBinaries binaries = FarmBinaries::ThisBuild());
  // One of several farms on one adb server: its folders under `name` in the
  // server's folder, its simulated game on `port`.
  HeadlessFarm(std::shared_ptr<AdbServerEnvironment> adb, const std::string& name, std::uint16_t port,
               FarmBinaries binaries = FarmBinaries::ThisBuild());
  ~HeadlessFarm();
  HeadlessFarm(const HeadlessFarm&) = delete;
  HeadlessFarm& operator=(const HeadlessFarm&) = delete;

  // Makes the emulator folder whose launcher runs tarnell-sim on port() with
  // these further arguments. The error text, or empty when it worked.
  std::string MakeEmulator(const std::vector<std::string>& sim_arguments);

  // Every settings key at its default but the farm target (the simulated
  // cellar) and the emulator (this one); tests change what they need.
  nlohmann::ordered_json Settings() const;

  // Writes config.json and starts the program, its console going to
  // console.txt in the work folder; false when it did not start.
  bool Start(const nlohmann::ordered_json& settings,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
  // SIGTERM, then a kill if it has not ended within 15 s.
  void Stop();
  // Whether the program still runs; notices an end without an event loop.
  bool Running();
  std::optional<std::int64_t> ProgramPid() const;
  // Sends `signal` to the program; false when it is not running.
  bool Signal(int signal);
  // Waits at most `limit` for the program to end; how it ended, absent when it still runs.
  std::optional<ProgramEnd> WaitForEnd(std::chrono::milliseconds limit);

  // The simulated game the launcher started last, by the id it wrote.
  std::optional<pid_t> SimulatedGamePid() const;
  // Sends `signal` to that game; SIGTERM lets it write its summary first.
  bool KillSimulatedGame(int signal = SIGKILL);
  // Ends that game with SIGTERM and waits up to 5 s for its summary; its whole output.
  std::string EndSimulatedGame();
  // The adb server now listening on 5037: the first one or one the program's recovery started.
  std::optional<pid_t> AdbServerPid() const;

  // The program's log file, once it exists.
  std::optional<std::filesystem::path> LogFile() const;
  // The program's log file so far; empty before it exists.
  std::string Log() const;
  // Waits until the log holds `text` at or after `from`; the position just
  // after it, or npos when `limit` passed first.
  std::size_t WaitForLog(const std::string& text, std::chrono::seconds limit, std::size_t from = 0) const;
  // The simulated game's output (its summary is written when it ends).
  std::string SimulatedGameOutput() const;
  // The program's standard output and error so far.
  std::string ConsoleOutput() const;

  const std::filesystem::path& work() const { return work_; }
  const std::filesystem::path& emulator() const { return emulator_; }
  const AdbServerEnvironment& adb() const { return *adb_; }
  std::uint16_t port() const { return port_; }

 private:
  std::shared_ptr<AdbServerEnvironment> adb_;
  std::uint16_t port_;
  FarmBinaries binaries_;
  std::filesystem::path work_;
  std::filesystem::path emulator_;
  QProcess program_;
};

}  // namespace tarnell::tests
