/*
 * Looks for any of several templates on fresh captures and, while none shows, works through
 * remedies until the attempts run out. Each attempt tests one screenshot for the wanted targets,
 * then a retry prompt, then the fast-forward check, and falls back to the caller's plan last. A
 * remedy that applies ends the attempt, so the next one judges a new image.
 */
#include <fmt/format.h>

#include "common/log.h"
#include "engine/farm_run.h"
#include "engine/paced.h"
#include "vision/navigation.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

namespace {

// Seconds a paced tap takes at least, the press included: a press of 0.03 leaves a sleep of 0.07.
constexpr double kListTapSpacing = 0.1;

}  // namespace

void FarmRun::PerformFallback(const FallbackPlan& plan, const cv::Mat& image) {
  for (const FallbackStep& step : plan.steps) {
    switch (step.kind) {
      case FallbackStep::Kind::Tap:
        if (plan.paced) {
          TakeAtLeast(*this, kListTapSpacing, [&] { device().Press(step.point); });
        } else {
          device().Press(step.point);
        }
        break;
      case FallbackStep::Kind::Back:
        device().PressReturn();
        break;
      case FallbackStep::Kind::Shell:
        device().DeviceShell(step.text);
        break;
      // Searched in the image passed in, so taps by earlier steps of the plan do not affect the
      // result.
      case FallbackStep::Kind::TapTemplate:
        device().Press(CheckIf(image, step.text));
        break;
    }
  }
}

std::optional<Position> FarmRun::FindCoordsOrElseExecuteFallbackAndWait(const TargetPattern& targetPattern,
                                                                        const FallbackPlan& fallback,
                                                                        double waitTime) {
  const int attempts = setting().run.maxretrylimit;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (StopRequested()) return std::nullopt;
    const cv::Mat image = device().ScreenShot();
    for (const std::string& target : targetPattern.names) {
      if (auto position = CheckIf(image, target)) return position;
    }
    // Handling a prompt uses up an attempt and skips both the fallback and its waitTime.
    if (TapRetry(image)) {
      device().Sleep(1);
      continue;
    }
    if (device().Press(CheckIf_fastForwardOff(image))) {
      device().Sleep(1);
      continue;
    }
    PerformFallback(fallback, image);
    device().Sleep(waitTime);
  }
  LOG_INFO(fmt::format("{}次截图依旧没有找到目标{}, 疑似卡死. 重启游戏.", setting().run.maxretrylimit,
                       TargetText(targetPattern)));
  device().Sleep(1);
  restartGame();
}

}  // namespace tarnell::engine
