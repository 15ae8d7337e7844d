/*
 * Counts finished laps, ends a run once a stop condition is reached, closes the game or emulator
 * as set, and tells the user. The methods share the run state in setting(), and their events leave
 * through its message queue.
 */
#include <fmt/format.h>

#include "common/clock.h"
#include "common/local_time.h"
#include "common/log.h"
#include "engine/farm_run.h"
#include "engine/game_package.h"
#include "engine/stop_conditions.h"

namespace tarnell::engine {
using namespace tarnell::common;

void FarmRun::LapDone(const std::string& summary) {
  LOG_SUMMARY(summary);
  watchdog_.LapCompleted();
  FarmConfig& s = setting();
  s.run.lapsdone += 1;
  // Zero or less turns these notices off, which also keeps the modulo from dividing by zero; with
  // 5, laps 5, 10 and 15 notify.
  if (s.options.notifyeverylaps > 0 && s.run.lapsdone % s.options.notifyeverylaps == 0)
    Notify(fmt::format("Tarnell: 已完成{}次", s.run.lapsdone), summary);
}

bool FarmRun::EndedByStopCondition() {
  const FarmConfig& s = setting();
  // Read once, so the condition and the totals in the notice refer to the same moment.
  const double now = clock().Now();
  const std::optional<std::string> reached =
      ReachedStopCondition(s, now, LocalSecondsOfDay(SystemTimeOf(s.run.runstart)));
  if (!reached) return false;
  LOG_INFO(*reached);
  Notify("Tarnell: 已停止运行", *reached + " " + RunTotals(s.run, now));
  RunAfterRunAction();
  // Headless, the program's work is done once this run ends.
  if (setting().run.msgqueue) setting().run.msgqueue->Put("run_complete");
  return true;
}

void FarmRun::RunAfterRunAction() {
  const auto action = static_cast<AfterRunAction>(setting().options.afterrunaction);
  if (action != AfterRunAction::CloseGame && action != AfterRunAction::CloseEmulator) return;
  LOG_INFO("运行结束, 关闭游戏.");
  // Closing the emulator passes through here too, while its shell can still take the command.
  device().DeviceShell(std::string("am force-stop ") + kGamePackage);
  if (action != AfterRunAction::CloseEmulator) return;
  if (setting().options.emupath.empty() || !close_emulator_) {
    LOG_INFO("未设置模拟器路径, 模拟器保持运行.");
    return;
  }
  LOG_INFO("关闭模拟器...");
  if (close_emulator_(setting().options.emupath) == 0)
    LOG_INFO(fmt::format("模拟器{}未在运行.", setting().options.emupath));
}

void FarmRun::Notify(const std::string& title, const std::string& message) {
  // Without a queue the event is dropped; callers need not check.
  if (!setting().run.msgqueue) return;
  setting().run.msgqueue->Put("notify", nlohmann::ordered_json{{"title", title}, {"message", message}});
}

}  // namespace tarnell::engine
