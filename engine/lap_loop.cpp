/*
 * Drives the farming loop as a small state machine and keeps the lap statistics. An unknown state
 * is identified first; the inn closes the lap and leads through EoT to the dungeon, and after the
 * dungeon the state is unknown again. Stop requests and stop conditions are looked at between
 * states, and every way out of the loop reaches the finishing callback.
 */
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
  // A laptime of 0 means no lap is being timed, so that arrival writes no summary. With laptime
  // 1000 and now 1300, the total grows by 300.
  if (s.run.laptime != 0) {
    s.run.totaltime += now - s.run.laptime;
    const LapFigures figures{s.run.counterdung,   s.options.farmtarget_text, s.run.totaltime,
                             now - s.run.laptime, s.run.counterchest,        s.run.time_chest_total,
                             s.run.countercombat, s.run.time_combat_total};
    LapDone(LapSummary(figures));
    RecordLap(s.options.farmtarget_text, s.run.laptime, now);
  }
  BeginLap();
  s.run.laptime = now;
  // Raised after the summary, which therefore reports the laps completed before the new one.
  s.run.counterdung += 1;
  ReportProgress(s.run, FiguresOf(s.run));

  if (!s.run.meet_chest_or_combat) {
    LOG_INFO("因为没有遇到战斗或宝箱, 跳过恢复");
  } else if (!s.options.active_rest) {
    LOG_INFO("因为面板设置, 跳过恢复");
  } else if (!RestIntervalAllows(s.run.counterdung, s.options.restintervel)) {
    LOG_INFO("还有许多地下城要刷. 面具男, 现在还不能休息哦.");
  } else {
    LOG_INFO("休息时间到!");
    // Cleared only when a rest is due: a lap skipped by the interval keeps the flag for the next
    // arrival.
    s.run.meet_chest_or_combat = false;
    RestartableSequenceExecution({[this] { StateInn(); }});
  }
}

}  // namespace tarnell::engine
