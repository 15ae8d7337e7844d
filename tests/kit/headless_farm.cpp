/*
 * Runs the program as a child process in a work folder and watches it from outside, through its
 * log, console file and exit. A test calls MakeEmulator first, then Start with settings whose
 * emulator path and port lead to that folder; the simulated game is not a child of the farm and is
 * reached through the pid file in the emulator folder. Waiting is done by polling files or by
 * QProcess's blocking waits.
 */
#include "tests/kit/headless_farm.h"

#include <fstream>
#include <sstream>
#include <thread>

#include <sys/types.h>

#include "common/config_var_list.h"
#include "device/port_listener.h"

namespace tarnell::tests {
using namespace tarnell::common;

namespace fs = std::filesystem;

namespace {

// A file that does not exist yet reads as empty text, so callers can poll before it is written.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr std::uint16_t kAdbServerPort = 5037;

}  // namespace

FarmBinaries FarmBinaries::ThisBuild() { return {TARNELL_PROGRAM, TARNELL_SIM}; }

FarmBinaries FarmBinaries::InBuild(const fs::path& build_folder) {
  return {build_folder / TARNELL_PROGRAM_IN_BUILD, build_folder / TARNELL_SIM_IN_BUILD};
}

// The folders are built from adb_, which is therefore declared before them. program_ is declared
// last and so destroyed first, while the adb server is still held.
HeadlessFarm::HeadlessFarm(FarmBinaries binaries)
    : adb_(std::make_shared<AdbServerEnvironment>()),
      port_(kPort),
      binaries_(std::move(binaries)),
      work_(adb_->folder() / "work"),
      emulator_(adb_->folder() / "emulator") {
  fs::create_directories(work_);
}

// Farms sharing a server need different names and ports; the name "a" gives a/work and a/emulator
// in the server's folder.
HeadlessFarm::HeadlessFarm(std::shared_ptr<AdbServerEnvironment> adb, const std::string& name,
                           std::uint16_t port, FarmBinaries binaries)
    : adb_(std::move(adb)),
      port_(port),
      binaries_(std::move(binaries)),
      work_(adb_->folder() / name / "work"),
      emulator_(adb_->folder() / name / "emulator") {
  fs::create_directories(work_);
}

// The program goes first, since while alive it could launch the game again after the kill.
HeadlessFarm::~HeadlessFarm() {
  Stop();
  KillSimulatedGame();
}

std::string HeadlessFarm::MakeEmulator(const std::vector<std::string>& sim_arguments) {
  QStringList arguments{MAKE_EMULATOR_FOLDER, QString::fromStdString(emulator_.string()),
                        QString::fromStdString(binaries_.sim.string()), "--port", QString::number(port_)};
  for (const auto& a : sim_arguments) arguments << QString::fromStdString(a);
  QProcess make;
  make.start("bash", arguments);
  if (!make.waitForFinished(20000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
    return "make_emulator_folder.sh failed: " + make.readAllStandardError().toStdString();
  return {};
}

nlohmann::ordered_json HeadlessFarm::Settings() const {
  nlohmann::ordered_json settings;
  for (const ConfigVar& row : MakeConfigVarList({})) settings[row.key] = row.default_value;
  settings["_FARMTARGET_TEXT"] = "苔藓地窖(模拟)";
  settings["_FARMTARGET"] = "mossyCellar";
  settings["_EMUPATH"] = (emulator_ / "MuMuPlayer.exe").string();
  // The same port MakeEmulator hands to the simulated game; the two must agree for the program to
  // reach it.
  settings["_ADBPORT"] = port_;
  return settings;
}

bool HeadlessFarm::Start(const nlohmann::ordered_json& settings, const QProcessEnvironment& environment) {
  // The temporary stream closes at the end of this statement, so the settings are written out
  // before the program starts.
  std::ofstream(work_ / "config.json") << settings.dump(4);
  program_.setWorkingDirectory(QString::fromStdString(work_.string()));
  program_.setProcessEnvironment(environment);
  // Nobody reads the program's console while it runs: a pipe would fill up
  // and stop the program in the middle of a log line.
  program_.setStandardOutputFile(QString::fromStdString((work_ / "console.txt").string()), QIODevice::Append);
  // Both streams open the same file, so each must append or they would overwrite each other.
  program_.setStandardErrorFile(QString::fromStdString((work_ / "console.txt").string()), QIODevice::Append);
  program_.start(QString::fromStdString(binaries_.program.string()),
                 {"--headless", "--config", "config.json"});
  return program_.waitForStarted(10000);
}

void HeadlessFarm::Stop() {
  if (!Running()) return;
  Signal(SIGTERM);
  if (!program_.waitForFinished(15000)) program_.kill();
  program_.waitForFinished(5000);
}

bool HeadlessFarm::Running() {
  if (program_.state() == QProcess::NotRunning) return false;
  // QProcess learns of the end from its event loop or from a wait.
  program_.waitForFinished(0);
  return program_.state() != QProcess::NotRunning;
}

std::optional<std::int64_t> HeadlessFarm::ProgramPid() const {
  // Goes by the state QProcess last noticed; Stop calls Running first to bring it up to date.
  if (program_.state() == QProcess::NotRunning) return std::nullopt;
  return program_.processId();
}

bool HeadlessFarm::Signal(int signal) {
  const auto pid = ProgramPid();
  return pid && ::kill(static_cast<pid_t>(*pid), signal) == 0;
}

std::optional<ProgramEnd> HeadlessFarm::WaitForEnd(std::chrono::milliseconds limit) {
  // The state is checked first because waitForFinished also returns false for a process that has
  // already ended. An exit with 1 gives {false, 1}, a SIGKILL {true, 9}.
  if (program_.state() != QProcess::NotRunning && !program_.waitForFinished(static_cast<int>(limit.count())))
    return std::nullopt;
  // On a crash QProcess keeps the signal's number as the exit code.
  return ProgramEnd{program_.exitStatus() == QProcess::CrashExit, program_.exitCode()};
}

std::optional<pid_t> HeadlessFarm::SimulatedGamePid() const {
  std::ifstream pid_file(emulator_ / "tarnell-sim.pid");
  pid_t pid = 0;
  // Zero and negative ids are refused because kill would take them as process groups.
  if (!(pid_file >> pid) || pid <= 0) return std::nullopt;
  return pid;
}

bool HeadlessFarm::KillSimulatedGame(int signal) {
  const auto pid = SimulatedGamePid();
  return pid && ::kill(*pid, signal) == 0;
}

std::string HeadlessFarm::EndSimulatedGame() {
  KillSimulatedGame(SIGTERM);
  std::string output;
  // The summary at the end; figures on the way are headed "tarnell-sim so far".
  const auto ended = [](const std::string& text) {
    // The closing words must follow the last "tarnell-sim: ", so a line such as "tarnell-sim:
    // fault nowhere" alone does not count as the end.
    const auto last = text.rfind("tarnell-sim: ");
    return last != std::string::npos && text.find(" commands, faults:", last) != std::string::npos;
  };
  // Up to 50 looks 100 ms apart make the 5 s. The condition also stores the output, so whatever
  // was written is returned even without a summary.
  for (int i = 0; i < 50 && !ended(output = SimulatedGameOutput()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return output;
}

std::optional<pid_t> HeadlessFarm::AdbServerPid() const {
  const auto pid = device::ListeningProcess(kAdbServerPort);
  if (!pid) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

std::optional<fs::path> HeadlessFarm::LogFile() const {
  std::error_code ec;
  // With the error code, a logs folder that does not exist yet gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(work_ / "logs", ec)) {
    if (entry.path().filename().string().starts_with("log_")) return entry.path();
  }
  return std::nullopt;
}

std::string HeadlessFarm::Log() const {
  const auto file = LogFile();
  return file ? ReadText(*file) : std::string();
}

std::size_t HeadlessFarm::WaitForLog(const std::string& text, std::chrono::seconds limit,
                                     std::size_t from) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    // The whole log is read again each time. Returning the end of the match lets a caller pass it
    // as the next `from`: 3 bytes found at 10 give 13.
    if (const auto at = Log().find(text, from); at != std::string::npos) return at + text.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return std::string::npos;
}

std::string HeadlessFarm::SimulatedGameOutput() const { return ReadText(emulator_ / "tarnell-sim.log"); }

std::string HeadlessFarm::ConsoleOutput() const { return ReadText(work_ / "console.txt"); }

}  // namespace tarnell::tests
