/*
 * Handles the town side of a run: resting at the inn, walking through a quest's end-of-trip steps,
 * and accepting a request at the guild. The screens are driven by searches that carry their own
 * fallbacks, so a method can start from more than one screen. StateAcceptRequest rests first, then
 * looks for the request in the guild's list.
 */
#include "common/log.h"
#include "common/template_literal.h"
#include "engine/farm_run.h"
#include "engine/game_points.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

void FarmRun::StateInn() {
  FindCoordsOrElseExecuteFallbackAndWait("OK"_tpl, {"Inn"_tpl, "Stay"_tpl, "Economy"_tpl, kCorner}, 2);
  // The search above ends with "OK" on screen; this one taps it until "Stay" is back, which shows
  // that the rest is over.
  FindCoordsOrElseExecuteFallbackAndWait("Stay"_tpl, {"OK"_tpl, Tap{299, 1464}}, 2);
  device().PressReturn();
}

void FarmRun::StateEoT() {
  if (quest().preeotcheck && !quest().preeotcheck->empty()) {
    device().Press(CheckIf(device().ScreenShot(), *quest().preeotcheck));
  }
  for (const EotStep& step : quest().eot.value_or(std::vector<EotStep>{})) {
    // The search runs even when the step does not press, so such a step still waits for its target
    // to appear.
    const auto found = FindCoordsOrElseExecuteFallbackAndWait(step.target, step.fallback, step.wait);
    if (step.press) device().Press(found);
  }
  device().Sleep(1);
  device().Press(CheckIf(device().ScreenShot(), "GotoDung"_tpl));
}

void FarmRun::StateAcceptRequest(const std::string& request, Position pressbias) {
  FindCoordsOrElseExecuteFallbackAndWait("Inn"_tpl, kCorner, 1);
  StateInn();
  device().Press(FindCoordsOrElseExecuteFallbackAndWait("guildRequest"_tpl, {"guild"_tpl, kCorner}, 1));
  device().Press(
      FindCoordsOrElseExecuteFallbackAndWait("guildFeatured"_tpl, {"guildRequest"_tpl, kCorner}, 1));
  // Three long swipes move down the list first; the search below then drags back 50 pixels at a
  // time to find the request.
  for (int i = 0; i < 3; ++i) {
    device().Sleep(1);
    device().DeviceShell("input swipe 150 1000 150 200");
  }
  device().Sleep(2);
  const auto found =
      FindCoordsOrElseExecuteFallbackAndWait(request, {Shell{"input swipe 150 200 150 250"}, kCorner}, 1);
  if (!found) return;
  const auto [x, y] = *found;
  // The band begins 200 pixels above the request, so that an accepted mark on a distant request
  // does not count for this one.
  if (!CheckIf(device().ScreenShot(), "request_accepted"_tpl, RegionList{{0, y - 200, 900, 400}})) {
    FindCoordsOrElseExecuteFallbackAndWait({"Inn"_tpl, "guildRequest"_tpl},
                                           {Tap{x + pressbias.x, y + pressbias.y}, kBack, kCorner}, 1);
  } else {
    LOG_INFO("奇怪, 任务怎么已经接了.");
  }
  FindCoordsOrElseExecuteFallbackAndWait("Inn"_tpl, {kBack, kCorner}, 1);
}

}  // namespace tarnell::engine
