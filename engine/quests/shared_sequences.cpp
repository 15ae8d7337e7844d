#include "engine/quests/shared_sequences.h"

#include <fmt/format.h>

#include "common/log.h"
#include "engine/game_points.h"
#include "engine/lap_summary.h"

namespace tarnell::engine {
using namespace tarnell::common;

void ReturnToFortress(QuestSteps& q) {
  q.Find("Inn", {"returntotown", "returnText", "leaveDung", "blessing", kCorner}, 2);
}

void TravelToRoyalCity(QuestSteps& q) {
  q.FindTap("intoWorldMap", Tap{40, 1184}, 2);
  q.Find("worldmapflag", "intoWorldMap", 1);
  q.FindTap("RoyalCityLuknalia", Shell{"input swipe 450 150 500 150"}, 1);
  q.Find("guild", {"RoyalCityLuknalia", kCorner}, 1);
}

void LeapBySpecialRequest(QuestSteps& q, const std::string& leap) {
  q.FindTap("cursedWheel", {"ruins", kCorner}, 1);
  q.FindTap(leap, {"specialRequest", kCorner}, 1);
  q.FindTap("OK", "leap", 1);
}

void OpenCursedWheelEntry(QuestSteps& q, const std::string& first, const FallbackPlan& first_fallback,
                          const std::string& entry) {
  q.FindTap(first, first_fallback, 1);
  q.FindTap("cursedwheel_impregnableFortress", {"cursedWheelTapRight", kCorner}, 1);
  if (q.TapIf(entry)) return;
  q.Swipe("input swipe 450 1200 450 200");
  q.FindTap(entry, Shell{"input swipe 50 1200 50 1300"}, 1);
}

void QuestLapSummary(QuestSteps& q, const std::string& quest_word) {
  FarmConfig& s = q.setting();
  if (s.laptime != 0) {
    const double lap = q.Now() - s.laptime;
    s.totaltime += lap;
    LOG_SUMMARY(fmt::format("第{}次{}完成. 本次用时:{}秒. 累计开箱子{}, 累计战斗{}, 累计用时{}秒.", s.counterdung,
                            quest_word, SummaryNumber(lap), s.counterchest, s.countercombat,
                            SummaryNumber(s.totaltime)));
  }
  s.laptime = q.Now();
  s.counterdung += 1;
}

}  // namespace tarnell::engine
