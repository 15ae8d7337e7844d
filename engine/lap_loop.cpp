#include "common/log.h"
#include "common/run_progress.h"
#include "engine/farm_run.h"
#include "engine/lap_summary.h"
#include "engine/rest_rule.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

void FarmRun::DungeonFarm() {
  std::optional<State> state;
  for (;;) {
    LOG_INFO("======================");
    device().Sleep(1);
    if (StopRequested()) {
      LOG_INFO("即将停止脚本...");
      break;
    }
    if (EndedByStopCondition()) break;
    LOG_INFO("当前状态: " + ToString(state));
    if (!state) {
      RestartableSequenceExecution({[&] { state = IdentifyState().state; }});
      LOG_INFO("下一状态: " + ToString(state));
      if (state == State::Quit) {
        LOG_INFO("即将停止脚本...");
        break;
      }
    } else if (state == State::Inn) {
      EndLap();
      state = State::EoT;
    } else if (state == State::EoT) {
      RestartableSequenceExecution({[this] { StateEoT(); }});
      state = State::Dungeon;
    } else {
      // One list for every try: a restart resumes with the targets still left.
      std::vector<TargetInfo> targets = quest().targetinfolist.value_or(std::vector<TargetInfo>{});
      RestartableSequenceExecution({[&] { StateDungeon(targets); }});
      state.reset();
    }
  }
  CallFinishingCallback();
}

void FarmRun::EndLap() {
  FarmConfig& s = setting();
  const double now = clock().Now();
  if (s.laptime != 0) {
    s.totaltime += now - s.laptime;
    const LapFigures figures{s.counterdung,  s.farmtarget_text,  s.totaltime,     now - s.laptime,
                             s.counterchest, s.time_chest_total, s.countercombat, s.time_combat_total};
    LapDone(LapSummary(figures));
    RecordLap(s.farmtarget_text, s.laptime, now);
  }
  BeginLap();
  s.laptime = now;
  s.counterdung += 1;
  ReportProgress(s, FiguresOf(s));

  if (!s.meet_chest_or_combat) {
    LOG_INFO("因为没有遇到战斗或宝箱, 跳过恢复");
  } else if (!s.active_rest) {
    LOG_INFO("因为面板设置, 跳过恢复");
  } else if (!RestIntervalAllows(s.counterdung, s.restintervel)) {
    LOG_INFO("还有许多地下城要刷. 面具男, 现在还不能休息哦.");
  } else {
    LOG_INFO("休息时间到!");
    s.meet_chest_or_combat = false;
    RestartableSequenceExecution({[this] { StateInn(); }});
  }
}

}  // namespace tarnell::engine
