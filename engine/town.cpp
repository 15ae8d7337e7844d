#include "common/log.h"
#include "engine/farm_run.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

namespace {

using Json = nlohmann::ordered_json;

Json Corner() { return Json::array({1, 1}); }

}  // namespace

void FarmRun::StateInn() {
  FindCoordsOrElseExecuteFallbackAndWait("OK", Json::array({"Inn", "Stay", "Economy", Corner()}), 2);
  FindCoordsOrElseExecuteFallbackAndWait("Stay", Json::array({"OK", Json::array({299, 1464})}), 2);
  device().PressReturn();
}

void FarmRun::StateEoT() {
  if (quest().preeotcheck && !quest().preeotcheck->empty()) {
    device().Press(CheckIf(device().ScreenShot(), *quest().preeotcheck));
  }
  for (const Json& step : quest().eot.value_or(Json::array())) {
    const auto found = FindCoordsOrElseExecuteFallbackAndWait(step.at(1), step.at(2), step.at(3).get<double>());
    if (step.at(0) == "press") device().Press(found);
  }
  device().Sleep(1);
  device().Press(CheckIf(device().ScreenShot(), "GotoDung"));
}

void FarmRun::StateAcceptRequest(const std::string& request, Position pressbias) {
  const Json back_out = Json::array({"return", Corner()});
  FindCoordsOrElseExecuteFallbackAndWait("Inn", Corner(), 1);
  StateInn();
  device().Press(FindCoordsOrElseExecuteFallbackAndWait("guildRequest", Json::array({"guild", Corner()}), 1));
  device().Press(FindCoordsOrElseExecuteFallbackAndWait("guildFeatured", Json::array({"guildRequest", Corner()}), 1));
  for (int i = 0; i < 3; ++i) {
    device().Sleep(1);
    device().DeviceShell("input swipe 150 1000 150 200");
  }
  device().Sleep(2);
  const auto found =
      FindCoordsOrElseExecuteFallbackAndWait(request, Json::array({"input swipe 150 200 150 250", Corner()}), 1);
  if (!found) return;
  const auto [x, y] = *found;
  if (!CheckIf(device().ScreenShot(), "request_accepted", RegionList{{0, y - 200, 900, 400}})) {
    FindCoordsOrElseExecuteFallbackAndWait(
        Json::array({"Inn", "guildRequest"}),
        Json::array({Json::array({x + pressbias.x, y + pressbias.y}), "return", Corner()}), 1);
  } else {
    LOG_INFO("奇怪, 任务怎么已经接了.");
  }
  FindCoordsOrElseExecuteFallbackAndWait("Inn", back_out, 1);
}

}  // namespace tarnell::engine
