// "fordraig": the dagger quest of the labyrinth of Fordraig, its three traps
// and one stretch fought with the user's own skills.
#include "common/log.h"
#include "common/run_progress.h"
#include "common/template_literal.h"
#include "engine/game_points.h"
#include "engine/quests/quest_summaries.h"
#include "engine/quests/routines.h"
#include "engine/quests/shared_sequences.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace {

// A trap holds the party until it is pushed open: a drag along the top of the
// screen and taps in the middle make the game offer "fordraig/TryPushingIt".
void PushThroughTrap(QuestSteps& q) {
  q.Find("dungFlag"_tpl, kBack, 1);
  q.FindTap("fordraig/TryPushingIt"_tpl,
            {Shell{"input swipe 100 250 800 250"}, Tap{400, 800}, Tap{400, 800}, Tap{400, 800}}, 1);
}

void IntoTheLabyrinth(QuestSteps& q) {
  q.FindTap("intoWorldMap"_tpl, Tap{40, 1184}, 2);
  q.Find("worldmapflag"_tpl, "intoWorldMap"_tpl, 1);
  q.FindTap("labyrinthOfFordraig"_tpl, Shell{"input swipe 450 150 500 150"}, 1);
  q.FindTap("fordraig/Entrance"_tpl, {"labyrinthOfFordraig"_tpl, kCorner}, 1);
  q.Find("dungFlag"_tpl, {"fordraig/Entrance"_tpl, "GotoDung"_tpl, kCorner}, 1);
}

// The stretch fought with the user's skills; whatever ends it, the battles
// after it are automatic again.
class OwnSkills {
 public:
  explicit OwnSkills(FarmConfig& s) : s_(s) { s_.options.systemautocombat = false; }
  ~OwnSkills() { s_.options.systemautocombat = true; }
  OwnSkills(const OwnSkills&) = delete;
  OwnSkills& operator=(const OwnSkills&) = delete;

 private:
  FarmConfig& s_;
};

void BackToTheInn(QuestSteps& q) {
  q.Find("dungFlag"_tpl, kBack, 1);
  q.FindTap("ReturnText"_tpl, {"leaveDung"_tpl, Tap{455, 1200}}, 3.75);
  q.FindTap("RoyalCityLuknalia"_tpl, {kBack, kCorner}, 1);
  q.Find("Inn"_tpl, kCorner, 1);
}

}  // namespace

void Fordraig(QuestSteps& q) {
  FarmConfig& s = q.setting();
  q.quest().specialdialogoption =
      std::vector<std::string>{"fordraig/thedagger"_tpl, "fordraig/InsertTheDagger"_tpl};
  q.RunLaps([&] {
    s.run.counterdung += 1;
    ReportProgress(s.run, FiguresOf(s.run));
    s.options.systemautocombat = true;
    const double start = q.Now();
    q.run().BeginLap();
    LOG_INFO("第一步: 诅咒之旅...");
    q.Block({[&] { LeapBySpecialRequest(q, "Fordraig/Leap"_tpl); }});
    q.Wait(15);
    q.Block({[&] {
      LOG_INFO("第二步: 领取任务.");
      q.run().StateAcceptRequest("fordraig/RequestAccept"_tpl, {350, 180});
    }});
    LOG_INFO("第三步: 进入地下城.");
    IntoTheLabyrinth(q);
    LOG_INFO("第四步: 陷阱.");
    q.Block({[&] {
               q.Explore({Target("position", "左上", {721, 448}), Target("position", "左上", {720, 608})});
             },
             [&] { PushThroughTrap(q); }});
    LOG_INFO("已完成第一个陷阱.");
    q.Block(
        {[&] {
           q.Explore({Target("stair_down"_tpl, "左上", {721, 236}), Target("position", "左下", {240, 921})});
         },
         [&] { PushThroughTrap(q); }});
    LOG_INFO("已完成第二个陷阱.");
    q.Block({[&] {
      q.Explore({Target("position", "左下", {33, 1238}), Target("stair_down"_tpl, "左下", {453, 1027}),
                 Target("position", "左下", {187, 1027}), Target("stair_teleport"_tpl, "左下", {80, 1026})});
    }});
    LOG_INFO("已完成第三个陷阱.");
    q.Explore({Target("position", "左下", {508, 1025})});
    {
      const OwnSkills own(s);
      q.Explore({Target("position", "左下", {720, 1025})});
    }
    q.Explore({Target("stair_teleport"_tpl, "左上", {665, 395})});
    BackToTheInn(q);
    if (!q.LapCompleted()) return;
    const double end = q.Now();
    q.run().LapDone(FordraigLapSummary(s.run.counterdung, end - start));
    q.run().RecordLap("鸟剑", start, end);
  });
}

}  // namespace tarnell::engine
