#include <stdexcept>

#include <fmt/format.h>

#include "common/log.h"
#include "engine/farm_run.h"
#include "engine/grey_difference.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

namespace {

constexpr std::size_t kWindow = 10;
constexpr double kFrozenAtMost = 0.15;

}  // namespace

std::pair<std::vector<cv::Mat>, bool> FarmRun::GameFrozenCheck(std::vector<cv::Mat> queue,
                                                               const cv::Mat& scn) {
  if (scn.empty()) throw std::invalid_argument("GameFrozenCheck被传入了一个空值.");
  LOG_INFO("卡死检测截图");
  if (queue.size() > kWindow) queue.clear();
  // Grey is all the verdict looks at; eleven colour frames would hold 48 MB.
  queue.push_back(Grey(scn));
  if (queue.size() != kWindow) return {std::move(queue), false};

  const double started = clock().Now();
  double sum = 0;
  for (std::size_t i = 1; i < kWindow; ++i) sum += MeanGreyDifference(queue[i], queue[i - 1]);
  LOG_INFO(fmt::format("卡死检测耗时: {:.5f}秒", clock().Now() - started));
  LOG_INFO(fmt::format("卡死检测结果: {:.5f}", sum));
  return {std::move(queue), sum <= kFrozenAtMost};
}

}  // namespace tarnell::engine
