#include <fmt/format.h>

#include "common/log.h"
#include "engine/display_text.h"
#include "engine/fallback.h"
#include "engine/farm_run.h"
#include "vision/template_match.h"
#include "vision/navigation.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

namespace {

constexpr double kListTapSpacing = 0.1;

std::vector<std::string> PatternNames(const nlohmann::ordered_json& pattern) {
  if (pattern.is_string()) return {pattern.get<std::string>()};
  return pattern.get<std::vector<std::string>>();
}

}  // namespace

bool FarmRun::TapRetry(const cv::Mat& image) {
  if (!device().Press(CheckIf(image, "retry")) && !device().Press(CheckIf(image, "retry_blank"))) return false;
  LOG_INFO("发现并点击了\"重试\". 你遇到了网络波动.");
  return true;
}

void FarmRun::RequestStop() {
  if (!setting().forcestoping) setting().forcestoping = std::make_shared<StopEvent>();
  setting().forcestoping->Set();
}

bool FarmRun::PerformFallback(const FallbackPlan& plan, const cv::Mat& image) {
  for (const FallbackStep& step : plan.steps) {
    switch (step.kind) {
      case FallbackStep::Kind::Tap: {
        const double before = clock().Now();
        device().Press(step.position);
        if (step.paced) device().Sleep(kListTapSpacing - (clock().Now() - before));
        break;
      }
      case FallbackStep::Kind::Back:
        device().PressReturn();
        break;
      case FallbackStep::Kind::Shell:
        device().DeviceShell(step.text);
        break;
      case FallbackStep::Kind::Template:
        device().Press(CheckIf(image, step.text));
        break;
    }
  }
  if (!plan.invalid) return true;
  LOG_DEBUG(*plan.invalid);
  RequestStop();
  return false;
}

std::optional<Position> FarmRun::FindCoordsOrElseExecuteFallbackAndWait(const nlohmann::ordered_json& targetPattern,
                                                                         const nlohmann::ordered_json& fallback,
                                                                         double waitTime) {
  const std::vector<std::string> targets = PatternNames(targetPattern);
  const FallbackPlan plan = ParseFallback(fallback);
  const int attempts = setting().maxretrylimit;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (StopRequested()) return std::nullopt;
    const cv::Mat image = device().ScreenShot();
    for (const std::string& target : targets) {
      if (auto position = CheckIf(image, target)) return position;
    }
    if (TapRetry(image)) {
      device().Sleep(1);
      continue;
    }
    if (device().Press(CheckIf_fastForwardOff(image))) {
      device().Sleep(1);
      continue;
    }
    if (!PerformFallback(plan, image)) return std::nullopt;
    device().Sleep(waitTime);
  }
  LOG_INFO(fmt::format("{}次截图依旧没有找到目标{}, 疑似卡死. 重启游戏.", setting().maxretrylimit,
                       DisplayText(targetPattern)));
  device().Sleep(1);
  restartGame();
}

}  // namespace tarnell::engine
