// "SSC-goldenchest": the golden chest of the cave "SSC/SSC", reached by a leap
// by special request and the guild's request.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/target_info.h"
#include "common/template_literal.h"
#include "engine/game_points.h"
#include "engine/quests/routines.h"
#include "engine/quests/shared_sequences.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;

namespace {

void SetDialogueOptions(QuestSteps& q) {
  // The whole list is replaced, so a second call gives the same two options whatever the steps in
  // between left there.
  q.quest().specialdialogoption = std::vector<std::string>{"SSC/dotdotdot"_tpl, "SSC/shadow"_tpl};
}

// The request list scrolls a little at a time until the request shows; a
// list that never shows it is a game to relaunch.
void TakeRequestFromList(QuestSteps& q) {
  // Captures outnumber swipes by one: with a limit of 20, the list is looked at once before the
  // first swipe and once after each of the 20, and a miss on that 21st look relaunches the game.
  const int limit = q.setting().run.maxretrylimit;
  for (int swipes = 0; !q.StopRequested(); ++swipes) {
    const cv::Mat shown = q.Capture();
    if (const auto found = CheckIf(shown, "SSC/Request"_tpl)) {
      // The tap goes beside the template found, not on it: a match at (200, 400) is tapped at
      // (500, 550).
      q.Tap({found->x + 300, found->y + 150});
      return;
    }
    if (swipes >= limit) {
      LOG_INFO(fmt::format("滑动{}次后依旧没有找到\"SSC/Request\", 重启游戏.", swipes));
      q.run().restartGame();
    }
    // A short drag of 50 pixels down the screen, opposite to the long swipe in StepThree, so the
    // list moves back in small steps and the request is not jumped over.
    q.Swipe("input swipe 150 200 150 250");
    q.Wait(1);
  }
}

// Begins by finding the Inn, so that when the block is tried again after a restart the whole
// sequence can be repeated from the town.
void StepThree(QuestSteps& q) {
  q.Find("Inn"_tpl, kCorner, 1);
  q.run().StateInn();
  q.FindTap("guildRequest"_tpl, {"guild"_tpl, kCorner}, 1);
  q.FindTap("guildFeatured"_tpl, {"guildRequest"_tpl, kCorner}, 1);
  q.Wait(1);
  // The finger moves 1100 pixels up, which carries the list towards its end; the search then works
  // backwards from there. The wait after it lets the list come to rest before the first capture.
  q.Swipe("input swipe 150 1300 150 200");
  q.Wait(2);
  TakeRequestFromList(q);
  q.Find("guildRequest"_tpl, kCorner, 1);
  q.Back();
}

void StepFour(QuestSteps& q) {
  // The dungeon view is waited for only when EnterFromWorldMap returns true; otherwise the step
  // ends here.
  if (EnterFromWorldMap(q, "SSC/SSC"_tpl, "input swipe 700 100 100 100"))
    q.Find("dungFlag"_tpl, {"SSC/SSC"_tpl, kCorner}, 1);
}

// The regions are rectangles given as x, y, width and height: in {640, 0, 260, 1600} the right
// edge is 640 + 260 = 900, the same as that of the full {0, 0, 900, 1600}.
TargetInfo Chest(const std::string& direction, const nlohmann::ordered_json& regions) {
  return MakeTargetInfo("chest"_tpl, direction, regions);
}

// The first room: two points to stand on, its four chests, the way out.
std::vector<TargetInfo> FirstRoom() {
  using json = nlohmann::ordered_json;
  return {
      Target("position", "左上", {719, 1088}),
      Target("position", "左上", {346, 874}),
      Chest("左上", json{{0, 0, 900, 1600}, {640, 0, 260, 1600}, {506, 0, 200, 700}}),
      Chest("右上", json{{0, 0, 900, 1600}, {0, 0, 407, 1600}}),
      Chest("右下", json{{0, 0, 900, 1600}, {0, 0, 900, 800}}),
      Chest("左下", json{{0, 0, 900, 1600}, {650, 0, 250, 811}, {507, 166, 179, 165}}),
      MakeTargetInfo("SSC/SSC_quit"_tpl, "右下"),
  };
}

}  // namespace

// Each step has its own block, so a restart in the dungeon does not repeat the leap, the journey
// or the request. The last block builds the room's list afresh on each try and therefore begins
// again at its first point.
void GoldenChest(QuestSteps& q) {
  q.RunLaps([&] {
    SetDialogueOptions(q);
    QuestLapSummary(q, "忍洞");
    q.Block({[&] {
      LOG_INFO("第一步: 重置因果");
      LeapBySpecialRequest(q, "SSC/Leap"_tpl);
    }});
    q.Wait(10);
    q.Block({[&] {
      LOG_INFO("第二步: 前往王城");
      TravelToRoyalCity(q);
    }});
    q.Block({[&] {
      LOG_INFO("第三步: 领取任务");
      StepThree(q);
    }});
    q.Block({[&] {
      LOG_INFO("第四步: 进入忍洞");
      StepFour(q);
    }});
    q.Block({[&] {
      LOG_INFO("第五步: 关闭陷阱");
      q.Find("SSC/trapdeactived"_tpl, {Shell{"input swipe 450 1050 450 850"}, Tap{445, 721}}, 4);
      q.Find("dungFlag"_tpl, kCorner, 1);
    }});
    SetDialogueOptions(q);
    q.Block({[&] {
      LOG_INFO("第六步: 第一个箱子");
      q.Explore(FirstRoom());
    }});
  });
}

}  // namespace tarnell::engine
