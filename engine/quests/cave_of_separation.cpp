// "CaveOfSeperation": the search for Ena through the three floors of the cave
// of separation, after a leap to the fortress chapter and the guild's request.
#include "common/log.h"
#include "common/template_literal.h"
#include "engine/game_points.h"
#include "engine/quests/routines.h"
#include "engine/quests/shared_sequences.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace {

// The quests not taken show only in red (see the gorgons' alliance check).
constexpr ColourWeights kRedOnly{2, 0, 0};

void StepOne(QuestSteps& q) {
  OpenCursedWheelEntry(q, "cursedWheel"_tpl, {"ruins"_tpl, kCorner}, "COS/GhostsOfYore"_tpl);
  LeapWhileShown(q, "COS/GhostsOfYore"_tpl, [&] {
    q.Find("COS/ArnasPast"_tpl, "CSC"_tpl, 1);
    TapEveryMarker(q, "COS/didnottakethequest"_tpl, kRedOnly);
    q.Back();
    q.Wait(0.5);
  });
}

void SetDialogueOption(QuestSteps& q, const std::string& option) {
  q.quest().specialdialogoption = std::vector<std::string>{option};
}

void SetQuitSymbol(QuestSteps& q, const std::string& symbol) {
  q.quest().specialforcestopingsymbol = std::vector<std::string>{symbol};
}

// A floor's targets live outside the block that explores them: a restart walks
// on to the ones not yet reached.
void SearchFloor(QuestSteps& q, const char* step, std::vector<TargetInfo> targets) {
  q.Block({[&] {
    LOG_INFO(step);
    q.ExploreRemaining(targets);
  }});
}

}  // namespace

void CaveOfSeparation(QuestSteps& q) {
  q.RunLaps([&] {
    QuestLapSummary(q, "约定之剑");
    LeapThenTravelToRoyalCity(q, [&] { StepOne(q); });
    q.Block({[&] {
      LOG_INFO("第四步: 领取任务");
      q.Find({"COS/Okay"_tpl, "guildRequest"_tpl}, {"guild"_tpl, kCorner}, 1);
      q.Find("Inn"_tpl, {"COS/Okay"_tpl, kBack, kCorner}, 1);
      q.run().StateInn();
    }});
    q.Block({[&] {
      LOG_INFO("第五步: 进入洞窟");
      q.FindTap("COS/COS"_tpl, {"EdgeOfTown"_tpl, kCorner}, 1);
      q.FindTap("COS/COSENT"_tpl, kCorner, 1);
    }});
    SetDialogueOption(q, "COS/takehimwithyou"_tpl);
    SearchFloor(q, "第六步: 1层找人",
                {Target("position", "右下", {232, 440}), Target("position", "右下", {819, 707}),
                 Target("position", "右上", {605, 501}), Target("stair_2"_tpl, "右上", {72, 342})});
    SetQuitSymbol(q, "COS/EnaTheAdventurer"_tpl);
    SearchFloor(q, "第七步: 2层找人",
                {Target("position", "右上", {394, 448}), Target("position", "右上", {446, 1088}),
                 Target("position", "左上", {452, 766})});
    SetQuitSymbol(q, "COS/requestwasfor"_tpl);
    SearchFloor(q, "第八步: 3层找人",
                {Target("stair_3"_tpl, "左上", {720, 822}), Target("position", "左下", {239, 600}),
                 Target("position", "左下", {185, 1185}), Target("position", "左下", {560, 652})});
    q.quest().specialforcestopingsymbol.reset();
    SetDialogueOption(q, "COS/requestwasfor"_tpl);
    SearchFloor(q, "第九步: 离开洞穴",
                {Target("stair_2"_tpl, "左下", {827, 547}), Target("position", "右上", {394, 448}),
                 Target("position", "右上", {446, 1088}), Target("position", "左上", {452, 766}),
                 Target("position", "左上", {559, 1087}), Target("stair_1"_tpl, "左上", {666, 448}),
                 Target("position", "右下", {660, 919})});
    q.FindTap("guild"_tpl, {kBack, kCorner}, 1);
    q.Find("Inn"_tpl, {kBack, kCorner}, 1);
  });
}

}  // namespace tarnell::engine
