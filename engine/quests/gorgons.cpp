// "LBC-oneGorgon": the gorgons of the cave "LBC/LBC", reached by leaping back
// to the fortress chapter and taking the guild's request.
#include "common/log.h"
#include "common/target_info.h"
#include "common/template_literal.h"
#include "engine/game_points.h"
#include "engine/quests/routines.h"
#include "engine/quests/shared_sequences.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace {

// The chapter's quests that were not taken show only in red; their grey
// look-alikes and the rest of the list are dimmed out by the weighting.
constexpr ColourWeights kRedOnly{2, 0, 0};
constexpr ColourWeights kRedAndSomeGreen{2, 1, 0};

// Once per run: the alliance's chapter with every quest taken and Ena saved.
void CheckAlliance(QuestSteps& q) {
  q.Find("LBC/symbolofalliance"_tpl, "CSC"_tpl, 1);
  TapEveryMarker(q, "LBC/didnottakethequest"_tpl, kRedOnly, true);
  if (const auto ena = q.SearchWeighted("LBC/EnaWasSaved"_tpl, kRedAndSomeGreen)) q.Tap(*ena);
  q.Wait(1);
  q.Back();
}

void StepOne(QuestSteps& q, bool& checkCSC) {
  OpenCursedWheelEntry(q, "cursedWheel"_tpl, {"ruins"_tpl, kCorner}, "LBC/GhostsOfYore"_tpl);
  LeapWhileShown(q, "LBC/GhostsOfYore"_tpl, [&] {
    if (checkCSC) return;
    CheckAlliance(q);
    checkCSC = true;
  });
}

void StepFive(QuestSteps& q) { EnterFromWorldMap(q, "LBC/LBC"_tpl, "input swipe 100 100 700 1500"); }

}  // namespace

void OneGorgon(QuestSteps& q) {
  bool checkCSC = false;
  q.RunLaps([&] {
    QuestLapSummary(q, "三牛");
    const TargetInfo Gorgon1 = Target("position", "左上", {134, 342});
    const TargetInfo Gorgon2 = Target("position", "右上", {500, 395});
    const TargetInfo Gorgon3 = Target("position", "右下", {340, 1027});
    const TargetInfo LBC_quit = MakeTargetInfo("LBC/LBC_quit"_tpl);
    LeapThenTravelToRoyalCity(q, [&] { StepOne(q, checkCSC); });
    q.Block({[&] {
      LOG_INFO("第四步: 领取任务");
      q.run().StateAcceptRequest("LBC/Request"_tpl, {266, 257});
      LOG_INFO("第五步: 进入牛洞");
      StepFive(q);
    }});
    if (q.setting().options.active_rest) {
      q.Block({[&] {
        LOG_INFO("第六步: 击杀一牛");
        q.Explore({Gorgon1, LBC_quit});
      }});
      q.Block({[&] {
        LOG_INFO("第七步: 回去睡觉");
        q.run().StateInn();
      }});
      q.Block({[&] {
        LOG_INFO("第八步: 再入牛洞");
        StepFive(q);
      }});
      q.Block({[&] {
        LOG_INFO("第九步: 击杀二牛");
        q.Explore({Gorgon2, Gorgon3, LBC_quit});
      }});
    } else {
      LOG_INFO("跳过回城休息.");
      q.Block({[&] {
        LOG_INFO("第六步: 连杀三牛");
        q.Explore({Gorgon1, Gorgon2, Gorgon3, LBC_quit});
      }});
    }
  });
}

}  // namespace tarnell::engine
