#include <fmt/format.h>

#include "common/log.h"
#include "common/quest_catalogue.h"
#include "common/run_signals.h"
#include "engine/farm_run.h"
#include "engine/stop_conditions.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

void FarmRun::Farm() {
  // Whatever ends the run, the panel gets its controls back through the
  // finishing callback; only the hand-over to the gold routine skips it,
  // because the controller starts the next run on the same record.
  RecordRunStart();
  std::string failure;
  try {
    if (setting().run.runstart == 0) setting().run.runstart = clock().Now();
    if (!setting().options.stopattime.empty() && !ParseTimeOfDay(setting().options.stopattime))
      LOG_ERROR(fmt::format("停止时间\"{}\"无法识别, 应为HH:MM (如06:30), 本次运行不按时间停止.",
                            setting().options.stopattime));
    device().Sleep(1);
    setting().run.adbdevice = device().connector() ? device().connector()(setting()) : nullptr;
    CheckScreenSize();
    quest_ = LoadQuest(setting());
    if (IsDungeon(quest_)) {
      DungeonFarm();
    } else {
      QuestFarm();
    }
    RecordRunEnd(StopRequested() ? history::RunEnding::Stopped : history::RunEnding::Finished);
    return;
  } catch (const WorkerEndSignal&) {
    RecordRunEnd(history::RunEnding::HandedOver);
    return;
  } catch (const RunStopSignal&) {
    RecordRunEnd(history::RunEnding::Failed);
    CallFinishingCallback();
    return;
  } catch (const RestartSignal&) {
    failure = "错误: 游戏在任务序列之外重启, 脚本停止.";
  } catch (const std::exception& e) {
    failure = fmt::format("错误: 脚本因异常停止: {}", e.what());
  } catch (...) {
    failure = "错误: 脚本因未知异常停止.";
  }
  RecordRunEnd(history::RunEnding::Failed);
  LOG_ERROR(failure);
  Notify("Tarnell: 运行出错停止", failure);
  SaveErrorDump();
  CallFinishingCallback();
}

}  // namespace tarnell::engine
