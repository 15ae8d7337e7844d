#include <stdexcept>

#include <fmt/format.h>

#include "common/log.h"
#include "engine/farm_run.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

namespace {

constexpr std::size_t kWindow = 10;
constexpr double kFrozenAtMost = 0.15;

}  // namespace

std::pair<FreezeWindow, bool> FarmRun::GameFrozenCheck(FreezeWindow window, const cv::Mat& scn) {
  if (scn.empty()) throw std::invalid_argument("GameFrozenCheck被传入了一个空值.");
  LOG_INFO("卡死检测截图");
  if (window.size() > kWindow) window.Clear();
  // Each image is compared with the one before as it comes; the eleventh
  // of a window takes part in no verdict.
  const double started = clock().Now();
  window.Append(scn, window.size() < kWindow);
  if (window.size() != kWindow) return {std::move(window), false};

  const double sum = window.Sum();
  LOG_INFO(fmt::format("卡死检测耗时: {:.5f}秒", clock().Now() - started));
  LOG_INFO(fmt::format("卡死检测结果: {:.5f}", sum));
  return {std::move(window), sum <= kFrozenAtMost};
}

}  // namespace tarnell::engine
