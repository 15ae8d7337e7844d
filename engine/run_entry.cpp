#include <fmt/format.h>

#include "common/log.h"
#include "common/quest_catalogue.h"
#include "common/run_signals.h"
#include "engine/farm_run.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

namespace {

bool IsDungeon(const FarmQuest& quest) { return quest.type && *quest.type == "dungeon"; }

}  // namespace

void FarmRun::Farm() {
  // Whatever ends the run, the panel gets its controls back through the
  // finishing callback; only the hand-over to the gold routine skips it,
  // because the controller starts the next run on the same record.
  RecordRunStart();
  try {
    device().Sleep(1);
    setting().adbdevice = device().connector() ? device().connector()(setting()) : nullptr;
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
  } catch (const RestartSignal&) {
    LOG_ERROR("错误: 游戏在任务序列之外重启, 脚本停止.");
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("错误: 脚本因异常停止: {}", e.what()));
  } catch (...) {
    LOG_ERROR("错误: 脚本因未知异常停止.");
  }
  RecordRunEnd(history::RunEnding::Failed);
  SaveErrorDump();
  CallFinishingCallback();
}

}  // namespace tarnell::engine
