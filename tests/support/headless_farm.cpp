/*
 * Runs the real program headless against a simulated game, each in its own folder beneath the adb
 * fixture's. MakeEmulator prepares the folder that the values from Settings point into; Start
 * writes those values to config.json and launches the program, whose progress is then followed
 * through its log file. Stop ends the program alone; the simulated game is found through its pid
 * file and is signalled by KillSimulatedGame, which the destructor also calls.
 */
#include "tests/support/headless_farm.h"

#include <fstream>
#include <sstream>
#include <thread>

#include <sys/types.h>

#include "common/config_var_list.h"

namespace tarnell::tests {
using namespace tarnell::common;

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

HeadlessFarm::HeadlessFarm() : work_(adb_.folder() / "work"), emulator_(adb_.folder() / "emulator") {
  fs::create_directories(work_);
}

// The program goes first, so it is not left running against a game that has vanished.
HeadlessFarm::~HeadlessFarm() {
  Stop();
  KillSimulatedGame();
}

std::string HeadlessFarm::MakeEmulator(const std::vector<std::string>& sim_arguments) {
  QStringList arguments{MAKE_EMULATOR_FOLDER, QString::fromStdString(emulator_.string()), TARNELL_SIM, "--port",
                        QString::number(kPort)};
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
  settings["_ADBPORT"] = kPort;
  return settings;
}

bool HeadlessFarm::Start(const nlohmann::ordered_json& settings, const QProcessEnvironment& environment) {
  std::ofstream(work_ / "config.json") << settings.dump(4);
  program_.setWorkingDirectory(QString::fromStdString(work_.string()));
  program_.setProcessEnvironment(environment);
  // Nobody reads the program's console while it runs: a pipe would fill up
  // and stop the program in the middle of a log line.
  program_.setStandardOutputFile(QString::fromStdString((work_ / "console.txt").string()), QIODevice::Append);
  // Both streams append to one file, so neither overwrites the other's lines, and a second Start
  // keeps the earlier output.
  program_.setStandardErrorFile(QString::fromStdString((work_ / "console.txt").string()), QIODevice::Append);
  program_.start(TARNELL_PROGRAM, {"--headless", "--config", "config.json"});
  return program_.waitForStarted(10000);
}

void HeadlessFarm::Stop() {
  if (!Running()) return;
  ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
  // SIGTERM lets the program shut down by itself; after 15 seconds it is killed, and the last wait
  // collects the process.
  if (!program_.waitForFinished(15000)) program_.kill();
  program_.waitForFinished(5000);
}

std::optional<std::int64_t> HeadlessFarm::ProgramPid() const {
  if (!Running()) return std::nullopt;
  return program_.processId();
}

bool HeadlessFarm::KillSimulatedGame(int signal) {
  std::ifstream pid_file(emulator_ / "tarnell-sim.pid");
  pid_t pid = 0;
  // A pid of 0 or below would make kill address process groups rather than one process.
  if (!(pid_file >> pid) || pid <= 0) return false;
  return ::kill(pid, signal) == 0;
}

std::string HeadlessFarm::Log() const {
  std::error_code ec;
  // With the error code, a missing logs folder yields no entries and thus an empty text instead of
  // an exception.
  for (const auto& entry : fs::directory_iterator(work_ / "logs", ec)) {
    if (entry.path().filename().string().starts_with("log_")) return ReadText(entry.path());
  }
  return {};
}

std::size_t HeadlessFarm::WaitForLog(const std::string& text, std::chrono::seconds limit, std::size_t from) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    // Gives the position after the match, so passing it as the next `from` finds only later text:
    // 10 bytes found at 120 give 130.
    if (const auto at = Log().find(text, from); at != std::string::npos) return at + text.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return std::string::npos;
}

std::string HeadlessFarm::SimulatedGameOutput() const { return ReadText(emulator_ / "tarnell-sim.log"); }

}  // namespace tarnell::tests
