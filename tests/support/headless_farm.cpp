#include "tests/support/headless_farm.h"

#include <fstream>
#include <sstream>
#include <thread>

#include <sys/types.h>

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
  return {
      {"_FARMTARGET_TEXT", "苔藓地窖(模拟)"},
      {"_FARMTARGET", "mossyCellar"},
      {"_SMARTDISARMCHEST", false},
      {"_WHOWILLOPENIT", 0},
      {"_SKIPCOMBATRECOVER", false},
      {"_SKIPCHESTRECOVER", false},
      {"_SYSTEMAUTOCOMBAT", false},
      {"_AOE_ONCE", false},
      {"_AUTO_AFTER_AOE", false},
      {"_ACTIVE_REST", true},
      {"_RESTINTERVEL", 0},
      {"_KARMAADJUST", "+0"},
      {"_EMUPATH", (emulator_ / "MuMuPlayer.exe").string()},
      {"_ADBPORT", kPort},
      {"LAST_VERSION", "1.7.13"},
      {"LATEST_VERSION", nullptr},
      {"_SPELLSKILLCONFIG", nlohmann::ordered_json::array()},
  };
}

bool HeadlessFarm::Start(const nlohmann::ordered_json& settings, const QProcessEnvironment& environment) {
  std::ofstream(work_ / "config.json") << settings.dump(4);
  program_.setWorkingDirectory(QString::fromStdString(work_.string()));
  program_.setProcessEnvironment(environment);
  program_.start(TARNELL_PROGRAM, {"--headless", "--config", "config.json"});
  return program_.waitForStarted(10000);
}

void HeadlessFarm::Stop() {
  if (!Running()) return;
  ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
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
  if (!(pid_file >> pid) || pid <= 0) return false;
  return ::kill(pid, signal) == 0;
}

std::string HeadlessFarm::Log() const {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(work_ / "logs", ec)) {
    if (entry.path().filename().string().starts_with("log_")) return ReadText(entry.path());
  }
  return {};
}

std::size_t HeadlessFarm::WaitForLog(const std::string& text, std::chrono::seconds limit, std::size_t from) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (const auto at = Log().find(text, from); at != std::string::npos) return at + text.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return std::string::npos;
}

std::string HeadlessFarm::SimulatedGameOutput() const { return ReadText(emulator_ / "tarnell-sim.log"); }
