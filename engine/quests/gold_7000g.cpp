// "7000G": the princess's gold, asked for again and again by leaping back in time.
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

void FirstStepMain(QuestSteps& q) {
  LOG_INFO("第一步: 开始诅咒之旅...");
  // The wheel entry is opened first, because LeapWhileShown works on the FortressArrival text that
  // this call brings up.
  OpenCursedWheelEntry(q, "cursedWheel_timeLeap"_tpl, {"ruins"_tpl, "cursedWheel"_tpl, kCorner},
                       "FortressArrival"_tpl);
  LeapWhileShown(q, "FortressArrival"_tpl);
}

// The princess's stages. Each runs when stepMark has its value; the mark
// survives restarts of the block, so a restart repeats the interrupted stage only.
struct Stage {
  int mark;
  void (*steps)(QuestSteps&);
  // The mark stored once the steps return. The last stage names itself, so 5 is where the chain
  // stays.
  int next;
};

// The order of the rows matters: SecondStepMain goes through them once, from top to bottom, so a
// stage has to stand below the one whose next leads to it. Starting from -1, a single pass runs
// the marks -1, 0, 1, 2, 3, 4 and 5.
const Stage kStages[] = {
    {-1,
     [](QuestSteps& q) {
       q.FindTap("guild"_tpl, kCorner, 1);
       q.FindTap("7000G/illgonow"_tpl, kCorner, 1);
       q.Wait(15);
       q.Find({"7000G/olddist"_tpl, "7000G/iminhungry"_tpl}, kCorner, 2);
       // Both checks use this one capture, so they judge the same screen. If olddist is already
       // there, its tap completes the stage; otherwise iminhungry is tapped and olddist is waited
       // for. The early return leaves only this lambda, so the mark still moves on to 0.
       const cv::Mat shown = q.Capture();
       if (q.TapIf(shown, "7000G/olddist"_tpl)) return;
       q.TapIf(shown, "7000G/iminhungry"_tpl);
       q.FindTap("7000G/olddist"_tpl, kCorner, 2);
     },
     0},
    {0,
     [](QuestSteps& q) {
       q.Wait(4);
       q.Tap(kCorner);
       q.Tap(kCorner);
       q.Wait(8);
       q.FindTap("7000G/royalcapital"_tpl, kCorner, 2);
       q.Find("intoWorldMap"_tpl, kCorner, 2);
     },
     1},
    {1,
     [](QuestSteps& q) {
       q.Find("fastforward"_tpl, Tap{450, 1111}, 0);
       q.Find("intoWorldMap"_tpl, {"7000G/why"_tpl, kCorner}, 2);
     },
     2},
    {2,
     [](QuestSteps& q) {
       q.Find("fastforward"_tpl, Tap{200, 1180}, 0);
       q.Find("intoWorldMap"_tpl, {"7000G/why"_tpl, kCorner}, 2);
     },
     3},
    {3,
     [](QuestSteps& q) {
       q.Find("fastforward"_tpl, Tap{680, 1200}, 0);
       q.FindTap("7000G/leavethechild"_tpl, {"7000G/why"_tpl, kCorner}, 2);
     },
     4},
    {4, [](QuestSteps& q) { q.FindTap("7000G/icantagreewithU"_tpl, kCorner, 1); }, 5},
    {5,
     [](QuestSteps& q) {
       q.FindTap("7000G/illgo"_tpl, {kCorner, "7000G/olddist"_tpl}, 1);
       q.FindTap("7000G/noeasytask"_tpl, kCorner, 1);
       q.Find("ruins"_tpl, kCorner, 1);
     },
     5},
};

// The mark is written only after a stage returns. A restart signal thrown inside the stage skips
// that write, and the next try passes over the finished stages: interrupted at mark 3, it goes
// straight to the stage that starts with the tap at (680, 1200).
void SecondStepMain(QuestSteps& q, int& stepMark) {
  for (const Stage& stage : kStages) {
    if (stepMark != stage.mark) continue;
    stage.steps(q);
    stepMark = stage.next;
  }
}

}  // namespace

void Gold7000G(QuestSteps& q) {
  q.RunLaps([&] {
    const double start = q.Now();
    q.run().BeginLap();
    RunState& tally = q.setting().run;
    tally.counterdung += 1;
    ReportProgress(tally, FiguresOf(tally));
    q.Block({[&] { FirstStepMain(q); }});
    q.Wait(10);
    LOG_INFO("第二步: 返回要塞...");
    q.Block({[&] { ReturnToFortress(q); }});
    LOG_INFO("第三步: 前往王城...");
    q.Block({[&] { TravelToRoyalCity(q); }});
    LOG_INFO("第四步: 给我!(伸手)");
    // Declared inside the lap but outside the block: a new lap begins again at -1, while a retry
    // of the block finds the mark as the last try left it.
    int stepMark = -1;
    q.Block({[&] { SecondStepMain(q, stepMark); }});
    // Once stopping, searches come back empty and the stages can run through without their work
    // done, so reaching this point does not prove a finished lap.
    if (!q.LapCompleted()) return;
    const double end = q.Now();
    q.run().LapDone(GoldLapSummary(q.setting().run.counterdung, end - start));
    q.run().RecordLap("7000G", start, end, kGoldPerLap);
  });
}

}  // namespace tarnell::engine
