/*
 * Plays scripted button sequences through QuestSteps: it searches for a template, taps it, and
 * hands each search a fallback for when the template is not showing. The sequences hold no state
 * of their own; they read the retry limit from the run's settings, and the larger ones are built
 * from the smaller. The lap summary is the exception: it updates the run's counters and clock, and
 * has to be called once at the top of each lap.
 */
#include "engine/quests/shared_sequences.h"

#include <fmt/format.h>

#include "common/log.h"
#include "common/run_progress.h"
#include "common/template_literal.h"
#include "engine/game_points.h"
#include "engine/lap_summary.h"

namespace tarnell::engine {
using namespace tarnell::common;

void ReturnToFortress(QuestSteps& q) {
  q.Find("Inn"_tpl, {"returntotown"_tpl, "returnText"_tpl, "leaveDung"_tpl, "blessing"_tpl, kCorner}, 2);
}

void TravelToRoyalCity(QuestSteps& q) {
  q.FindTap("intoWorldMap"_tpl, Tap{40, 1184}, 2);
  // The fallback is the button the step before tapped, so a tap that did not register can be
  // repeated from here.
  q.Find("worldmapflag"_tpl, "intoWorldMap"_tpl, 1);
  q.FindTap("RoyalCityLuknalia"_tpl, Shell{"input swipe 450 150 500 150"}, 1);
  q.Find("guild"_tpl, {"RoyalCityLuknalia"_tpl, kCorner}, 1);
}

void LeapBySpecialRequest(QuestSteps& q, const std::string& leap) {
  q.FindTap("cursedWheel"_tpl, {"ruins"_tpl, kCorner}, 1);
  q.FindTap(leap, {"specialRequest"_tpl, kCorner}, 1);
  q.FindTap("OK"_tpl, "leap"_tpl, 1);
}

void OpenCursedWheelEntry(QuestSteps& q, const std::string& first, const FallbackPlan& first_fallback,
                          const std::string& entry) {
  q.FindTap(first, first_fallback, 1);
  q.FindTap("cursedwheel_impregnableFortress"_tpl, {"cursedWheelTapRight"_tpl, kCorner}, 1);
  if (q.TapIf(entry)) return;
  // The long swipe moves the list on by up to 1000 pixels and may pass the entry; the fallback
  // below then drags it back 100 pixels at a time.
  q.Swipe("input swipe 450 1200 450 200");
  q.FindTap(entry, Shell{"input swipe 50 1200 50 1300"}, 1);
}

namespace {

// Reaching the limit is no error: it is logged at INFO and the caller's sequence goes on.
void LogStillShown(const std::string& name, int taps) {
  LOG_INFO(fmt::format("点击\"{}\"{}次后它依旧在, 继续下一步.", name, taps));
}

}  // namespace

void LeapWhileShown(QuestSteps& q, const std::string& entry, const std::function<void()>& check) {
  const int limit = q.setting().run.maxretrylimit;
  for (int taps = 0;; ++taps) {
    cv::Mat shown = q.Capture();
    // A stop request ends the loop here without the "still shown" line.
    if (!q.Sees(shown, {"leap"_tpl}) || q.StopRequested()) return;
    if (taps >= limit) return LogStillShown("leap", taps);
    if (check) {
      check();
      // `check` may have changed the screen, so the tap on "leap" needs a new capture rather than
      // the old one.
      shown = q.Capture();
    }
    q.TapIf(shown, "leap"_tpl);
    q.Wait(2);
    q.TapIf(entry);
  }
}

void TapEveryMarker(QuestSteps& q, const std::string& name, ColourWeights weights, bool save_match) {
  const int limit = q.setting().run.maxretrylimit;
  for (int taps = 0;; ++taps) {
    const auto found = q.SearchWeighted(name, weights, save_match);
    if (!found || q.StopRequested()) return;
    // With a limit of 20, the marker is tapped 20 times and the line is logged when the 21st
    // search still finds it.
    if (taps >= limit) return LogStillShown(name, taps);
    q.Tap(*found);
  }
}

bool EnterFromWorldMap(QuestSteps& q, const std::string& cave, const std::string& swipe) {
  const cv::Mat shown = q.Capture();
  // Both tests use the same capture, and the dungeon view is only looked for when the cave's
  // button was not tapped.
  if (q.TapIf(shown, cave) || q.Sees(shown, {"dungFlag"_tpl})) return false;
  q.FindTap("intoWorldMap"_tpl, {"closePartyInfo"_tpl, "closePartyInfo_fortress"_tpl, kCorner}, 1);
  q.Find("worldmapflag"_tpl, "intoWorldMap"_tpl, 1);
  q.FindTap(cave, Shell{swipe}, 1);
  return true;
}

void LeapThenTravelToRoyalCity(QuestSteps& q, const std::function<void()>& step_one) {
  q.Block({[&] {
    LOG_INFO("第一步: 重置因果");
    step_one();
  }});
  q.Wait(10);
  q.Block({[&] {
    LOG_INFO("第二步: 返回要塞");
    ReturnToFortress(q);
  }});
  q.Block({[&] {
    LOG_INFO("第三步: 前往王城");
    TravelToRoyalCity(q);
  }});
}

void QuestLapSummary(QuestSteps& q, const std::string& quest_word) {
  RunState& s = q.setting().run;
  const double now = q.Now();
  // A laptime of 0 means no lap has begun, so the first call reports nothing and only starts the
  // clock.
  if (s.laptime != 0) {
    const double lap = now - s.laptime;
    s.totaltime += lap;
    q.run().LapDone(fmt::format("第{}次{}完成. 本次用时:{}秒. 累计开箱子{}, 累计战斗{}, 累计用时{}秒.",
                                s.counterdung, quest_word, SummaryNumber(lap), s.counterchest,
                                s.countercombat, SummaryNumber(s.totaltime)));
    // Must come before BeginLap, which overwrites the marks that RecordLap subtracts to get this
    // lap's battles and chests.
    q.run().RecordLap(quest_word, s.laptime, now);
  }
  q.run().BeginLap();
  s.laptime = now;
  // Raised after the report, so the message carries the number of the lap that ended. The same
  // `now` closes one lap and opens the next, leaving no gap between them.
  s.counterdung += 1;
  ReportProgress(s, FiguresOf(s));
}

}  // namespace tarnell::engine
