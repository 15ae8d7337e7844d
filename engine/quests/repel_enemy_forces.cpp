// "repelEnemyForces": cycles of two battles at one spot behind the trade
// waterway, a rest at the Inn between visits.
#include <fmt/format.h>

#include "common/log.h"
#include "common/run_signals.h"
#include "common/template_literal.h"
#include "engine/game_points.h"
#include "engine/quests/quest_summaries.h"
#include "engine/quests/routines.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace {

// The interval counts two-battle cycles per visit here; these rules keep it
// usable, on this run's record only.
void Prepare(FarmConfig& s) {
  if (!s.options.active_rest) {
    LOG_INFO("注意, \"休息间隔\"控制连续战斗多少次后回城. 当前未启用休息, 强制设置为1.");
    s.options.restintervel = 1;
  }
  if (s.options.restintervel == 0) {
    LOG_INFO("注意, \"休息间隔\"控制连续战斗多少次后回城. 当前值0为无效值, 最低为1.");
    s.options.restintervel = 1;
  }
  LOG_INFO("注意, 该流程不包括时间跳跃和接取任务, 请确保接取任务后再开启!");
}

// No dungeon view comes between the battles of a visit to book their time, so
// each is booked as it ends; the walk back would otherwise see one overlong battle.
void BookBattle(QuestSteps& q) {
  RunState& s = q.setting().run;
  if (s.time_combat == 0) return;
  s.time_combat_total += q.Now() - s.time_combat;
  s.time_combat = 0;
}

// Fights until the after-battle dialogue shows. A screen that is neither a
// battle nor that dialogue is tapped away, a second apart; after the retry
// limit of such screens in a row, or a battle longer than a battle may take,
// the game is thought stuck and relaunched.
void BattleLoop(QuestSteps& q) {
  FarmRun& run = q.run();
  RunState& s = q.setting().run;
  int idle = 0;
  while (!q.StopRequested()) {
    if (s.time_combat != 0 && q.Now() - s.time_combat > kChestOrBattleLimit) {
      LOG_INFO("由于战斗用时过久, 重启游戏.");
      run.restartGame();
    }
    const cv::Mat shown = q.Capture();
    if (run.TapRetry(shown)) continue;
    if (q.Sees(shown, {"icanstillgo"_tpl})) break;
    if (q.Sees(shown, {"combatActive"_tpl, "combatActive_2"_tpl})) {
      idle = 0;
      run.StateCombat();
      continue;
    }
    q.Tap(kCorner);
    if (++idle >= s.maxretrylimit) {
      LOG_INFO(fmt::format("{}次截图依旧没有找到战斗或战后对话, 疑似卡死. 重启游戏.", idle));
      run.restartGame();
    }
    q.Wait(1);
  }
  BookBattle(q);
}

void Cycle(QuestSteps& q) {
  for (int battle = 1; battle <= 2; ++battle) {
    q.FindTap({"icanstillgo"_tpl, "combatActive"_tpl, "combatActive_2"_tpl},
              {Shell{"input swipe 400 400 400 100"}, kCorner}, 1);
    q.Wait(1);
    // A new battle may use its all-enemies area skill again.
    if (q.setting().options.aoe_once) q.setting().run.enough_aoe = false;
    BattleLoop(q);
    LOG_INFO(fmt::format("第{}场战斗结束.", battle));
    if (battle == 1) {
      q.TapIf("icanstillgo"_tpl);
    } else {
      q.TapIf("letswithdraw"_tpl);
      q.Wait(1);
    }
  }
}

// The cycles of a visit. A relaunched game keeps the party at the spot, so a
// restart here ends the fighting and the visit walks back from there; false
// then, and the visit is not counted.
bool FightAtTheSpot(QuestSteps& q, int cycles) {
  try {
    LOG_INFO("已抵达目标地点, 开始战斗.");
    q.Find("dungFlag"_tpl, {kBack, kCorner}, 1);
    for (int i = 1; i <= cycles; ++i) {
      LOG_INFO(fmt::format("第{}轮开始.", i));
      Cycle(q);
      LOG_INFO(fmt::format("第{}轮结束.", i));
    }
    return true;
  } catch (const RestartSignal&) {
    LOG_INFO("战斗中重启了游戏, 本次不计, 返回城镇.");
    return false;
  }
}

}  // namespace

void RepelEnemyForces(QuestSteps& q) {
  FarmConfig& s = q.setting();
  Prepare(s);
  int visits = 0;
  q.RunLaps([&] {
    const double start = q.Now();
    q.run().BeginLap();
    q.Block({[&] { q.run().StateInn(); }});
    q.Block({[&] { q.FindTap("TradeWaterway"_tpl, "EdgeOfTown"_tpl, 1); },
             [&] { q.Find("7thDist"_tpl, kCorner, 1); },
             [&] {
               q.Find("dungFlag"_tpl, {"7thDist"_tpl, "GotoDung"_tpl, kCorner}, 1);
             }});
    q.Block({[&] {
      q.Explore({Target("position", "左下", {559, 599}), Target("position", "左下", {186, 813})});
    }});
    const bool fought = FightAtTheSpot(q, s.options.restintervel);
    q.Block({[&] { q.Explore({Target("position", "左上", {612, 448})}); }});
    q.Block({[&] { q.FindTap("returnText"_tpl, {kCorner, "leaveDung"_tpl, kBack}, 3); }});
    q.Block({[&] { q.Find("Inn"_tpl, {kBack, kCorner}, 1); }});
    if (!fought || !q.LapCompleted()) return;
    visits += 1;
    const double end = q.Now();
    q.run().LapDone(RepelVisitSummary(visits, s.options.restintervel, end - start));
    q.run().RecordLap("击退敌势力", start, end);
  });
}

}  // namespace tarnell::engine
