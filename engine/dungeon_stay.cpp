// One stay in a dungeon: the exploration state machine, the booking of chest
// and battle time, the party's recovery and the cures for a stuck game.
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/run_progress.h"
#include "common/template_literal.h"
#include "engine/farm_run.h"
#include "engine/game_points.h"
#include "engine/paced.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

namespace {

constexpr int kMapStallLimit = 50;

// Values of one StateDungeon call; they start afresh after a game restart too.
struct StayLocals {
  FreezeWindow freeze_window;
  int map_stall = 0;
  bool recovery_wanted = false;
  bool chest_met = false;
  bool battle_met = false;
  double wait_start = 0;
};

bool Overdue(FarmRun& run, double started) {
  return started != 0 && run.clock().Now() - started > kChestOrBattleLimit;
}

// Seconds since `started` (0 when nothing was running), which is then cleared.
double TakeElapsed(FarmRun& run, double& started) {
  if (started == 0) return 0;
  const double elapsed = run.clock().Now() - started;
  started = 0;
  return elapsed;
}

// A battle sprung by a chest runs inside the chest's time: only the
// difference belongs to the longer of the two.
void BookTime(FarmRun& run) {
  RunState& s = run.setting().run;
  if (s.time_chest == 0 && s.time_combat == 0) return;
  const double chest = TakeElapsed(run, s.time_chest);
  const double battle = TakeElapsed(run, s.time_combat);
  LOG_INFO(fmt::format("粗略统计: 宝箱{:.2f}秒, 战斗{:.2f}秒.", chest, battle));
  if (chest != 0 && battle != 0) {
    if (battle > chest) {
      s.time_combat_total += battle - chest;
      s.time_chest_total += chest;
    } else {
      s.time_chest_total += chest - battle;
      s.time_combat_total += battle;
    }
    return;
  }
  s.time_chest_total += chest;
  s.time_combat_total += battle;
}

// One meeting of the stay (a chest or a battle): counted, and a recovery asked
// for unless the panel skips it.
struct Meeting {
  bool StayLocals::*met;
  int RunState::*counter;
  bool FarmOptions::*skip_recovery;
  const char* met_line;  // empty: none
  const char* recover_line;
  const char* skip_line;
};

const Meeting kMeetings[] = {
    {&StayLocals::chest_met, &RunState::counterchest, &FarmOptions::skipchestrecover, "进行开启宝箱后的恢复.",
     "由于面板配置, 进行开启宝箱后恢复.", "由于面板配置, 跳过了开启宝箱后恢复."},
    {&StayLocals::battle_met, &RunState::countercombat, &FarmOptions::skipcombatrecover, "",
     "由于面板配置, 进行战后恢复.", "由于面板配置, 跳过了战后后恢复."},
};

void CountMeetings(FarmRun& run, StayLocals& locals) {
  auto& s = run.setting();
  for (const Meeting& m : kMeetings) {
    if (!(locals.*m.met)) continue;
    if (*m.met_line) LOG_INFO(m.met_line);
    ++(s.run.*m.counter);
    locals.*m.met = false;
    s.run.meet_chest_or_combat = true;
    const bool recover = !(s.options.*m.skip_recovery);
    LOG_INFO(recover ? m.recover_line : m.skip_line);
    if (recover) locals.recovery_wanted = true;
    ReportProgress(s.run, FiguresOf(s.run));
  }
}

// True when the party was restored; false leaves it for the next dungeon view.
bool Recover(FarmRun& run) {
  auto& dev = run.device();
  dev.Press(kCorner);
  run.FindCoordsOrElseExecuteFallbackAndWait(
      {"trait"_tpl, "combatActive"_tpl, "chestFlag"_tpl, "combatClose"_tpl},
      {Tap{36, 1425}, Tap{322, 1425}, Tap{606, 1425}}, 1);
  if (!CheckIf(dev.ScreenShot(), "trait"_tpl)) return false;
  dev.Press(Position{833, 843});
  dev.Sleep(1);
  run.FindCoordsOrElseExecuteFallbackAndWait({"recover"_tpl, "combatActive"_tpl}, Tap{833, 843}, 1);
  if (!CheckIf(dev.ScreenShot(), "recover"_tpl)) return false;
  dev.Sleep(1);
  dev.Press(Position{600, 1200});
  for (int i = 0; i < 5; ++i) TakeAtLeast(run, 0.3, [&] { dev.PressReturn(); });
  return true;
}

// Absent state: identify the screen and test the stay for a stuck game.
// False when the stay is over.
bool IdentifyAndWatch(FarmRun& run, StayLocals& locals, std::optional<DungeonState>& state) {
  const IdentifyResult seen = run.IdentifyState();
  if (seen.state == State::Inn || seen.dungeon_state == DungeonState::Quit) return false;
  state = seen.dungeon_state;
  if (!seen.image.empty()) {
    bool frozen = false;
    std::tie(locals.freeze_window, frozen) = run.GameFrozenCheck(std::move(locals.freeze_window), seen.image);
    if (frozen) {
      LOG_INFO("由于画面卡死, 在state:None中重启.");
      run.restartGame();
    }
  }
  if (Overdue(run, run.setting().run.time_chest)) {
    LOG_INFO("由于宝箱用时过久, 在state:None中重启.");
    run.restartGame();
  }
  if (Overdue(run, run.setting().run.time_combat)) {
    LOG_INFO("由于战斗用时过久, 在state:None中重启.");
    run.restartGame();
  }
  return true;
}

void DungeonView(FarmRun& run, StayLocals& locals) {
  auto& s = run.setting();
  run.device().Press(kCorner);
  if (s.options.aoe_once) s.run.enough_aoe = false;
  BookTime(run);
  CountMeetings(run, locals);
  if (locals.recovery_wanted && Recover(run)) locals.recovery_wanted = false;
  run.device().Sleep(1);
  run.device().Press(kMapButton);
}

// Combat consumes the copy; the quest's own sequence must stay whole.
void InstallSpellSequence(FarmRun& run) { run.setting().run.activespellsequence = run.quest().spellsequence; }

// False when the target list is used up.
bool MapTurn(FarmRun& run, StayLocals& locals, std::vector<TargetInfo>& targets,
             std::optional<DungeonState>& state) {
  RunState& s = run.setting().run;
  if (targets.empty()) {
    LOG_INFO("地下城目标完成. 地下城状态结束.(仅限任务模式.)");
    return false;
  }
  if (s.shouldapplyspellsequence) {
    s.shouldapplyspellsequence = false;
    if (targets.front().activeSpellSequenceOverride) {
      LOG_INFO("因为初始化, 复制了施法序列.");
      InstallSpellSequence(run);
    }
  }
  const std::size_t before = targets.size();
  state = run.StateSearch(locals.wait_start, targets);
  const bool removed = targets.size() < before;
  if (removed) {
    locals.map_stall = 0;
  } else {
    ++locals.map_stall;
    LOG_INFO(fmt::format("地图卡死检测:{}", locals.map_stall));
  }
  if (locals.map_stall > kMapStallLimit) {
    locals.map_stall = 0;
    run.restartGame();
  }
  if (targets.empty()) {
    LOG_INFO("地下城目标完成. 地下城状态结束.(仅限任务模式.)");
    return false;
  }
  if (!removed) return true;
  if (targets.front().activeSpellSequenceOverride) {
    LOG_INFO("因为目标信息变动, 重新复制了施法序列.");
    InstallSpellSequence(run);
  } else {
    LOG_INFO("因为目标信息变动, 清空了施法序列.");
    s.activespellsequence.reset();
  }
  return true;
}

}  // namespace

void FarmRun::StateDungeon(std::vector<TargetInfo>& targetInfoList) {
  setting().run.shouldapplyspellsequence = true;
  StayLocals locals;
  locals.wait_start = clock().Now();
  std::optional<DungeonState> state;

  while (true) {
    LOG_INFO("----------------------");
    if (StopRequested()) {
      LOG_INFO("即将停止脚本...");
      state = DungeonState::Quit;
    }
    LOG_INFO(fmt::format("当前状态(地下城): {}", ToString(state)));
    if (!state) {
      if (!IdentifyAndWatch(*this, locals, state)) return;
      continue;
    }
    switch (*state) {
      case DungeonState::Quit:
        return;
      case DungeonState::Dungeon:
        DungeonView(*this, locals);
        state = DungeonState::Map;
        break;
      case DungeonState::Map:
        if (!MapTurn(*this, locals, targetInfoList, state)) return;
        break;
      case DungeonState::Chest:
        locals.chest_met = true;
        state = StateChest();
        break;
      case DungeonState::Combat:
        locals.battle_met = true;
        StateCombat();
        state.reset();
        break;
    }
  }
}

}  // namespace tarnell::engine
