#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "common/local_time.h"
#include "common/log.h"
#include "common/png_codec.h"
#include "common/run_signals.h"
#include "common/trim.h"
#include "common/user_files_folder.h"
#include "engine/farm_run.h"
#include "engine/game_package.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

namespace {

constexpr int kRetryLimitCeiling = 50;
constexpr int kRetryLimitGrowth = 5;

std::string LocalTimeName(double seconds_since_epoch) {
  return FormatLocalTime(SystemTimeOf(seconds_since_epoch), "%Y%m%d_%H%M%S.png");
}

// The last line of the resolver's answer names the launch component.
std::string ComponentOf(const std::string& output) {
  const std::string trimmed = Trim(output);
  return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

}  // namespace

void FarmRun::SavePreRestartScreenshot() {
  const cv::Mat image = device().ScreenShot();
  const std::filesystem::path path = UserFilePath("logs") / LocalTimeName(clock().Now());
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  if (image.empty() || !WritePng(path, image)) {
    LOG_DEBUG(fmt::format("重启前截图未能保存: {}", UserFileName(path)));
    return;
  }
  LOG_INFO(fmt::format("重启前截图已保存在{}中.", UserFileName(path)));
}

std::optional<std::string> FarmRun::ResolveLaunchComponent() {
  const std::string query = std::string("cmd package resolve-activity --brief ") + kGamePackage;
  // A reconnect gives no output once; the new link answers the second ask.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (const auto output = device().DeviceShell(query)) {
      std::string component = ComponentOf(*output);
      if (!component.empty()) return component;
    }
  }
  return std::nullopt;
}

void FarmRun::restartGame(bool skipScreenShot) {
  const StuckWatchdog::Verdict verdict = watchdog_.Relaunched(clock().Now());
  if (skipScreenShot) {
    LOG_INFO("因为外部设置, 跳过了重启前截图.");
  } else {
    SavePreRestartScreenshot();
  }
  // A verdict's dump is this relaunch's too.
  if (verdict.action == StuckWatchdog::Action::None) {
    SaveErrorDump();
  } else {
    Act(verdict);
  }

  const std::optional<std::string> component = ResolveLaunchComponent();
  if (!component) {
    // Stopping a game that cannot be started again would leave it dead; the
    // next search that runs out of attempts tries the restart again.
    LOG_ERROR(fmt::format("无法获取游戏{}的启动组件, 本次未重启游戏.", kGamePackage));
    throw RestartSignal{};
  }
  // Only a relaunch resets the game's bookkeeping: a chest or battle still
  // overdue asks for the restart again, and only real restarts make the
  // searches more patient.
  RunState& run = setting().run;
  run.combatspd = false;
  run.maxretrylimit = std::min(kRetryLimitCeiling, run.maxretrylimit + kRetryLimitGrowth);
  run.time_chest = 0;
  run.time_combat = 0;
  device().DeviceShell(std::string("am force-stop ") + kGamePackage);
  device().Sleep(2);
  LOG_INFO("Kelvane, 启动!");
  const auto started = device().DeviceShell("am start -n " + *component);
  relaunches_ += 1;
  LOG_DEBUG(Trim(started.value_or("")));
  device().Sleep(10);
  throw RestartSignal{};
}

}  // namespace tarnell::engine
