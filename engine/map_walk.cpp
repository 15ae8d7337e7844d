// Watching the party walk after a map tap until it stops or something happens.
#include <fmt/format.h>
#include <opencv2/core.hpp>

#include "common/log.h"
#include "common/template_literal.h"
#include "engine/farm_run.h"
#include "engine/game_points.h"
#include "engine/grey_difference.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

namespace {

// Far longer than any walk across a map: a view still changing after it is
// no walk, and identification takes over.
constexpr double kWalkLimit = 180;

}  // namespace

std::optional<DungeonState> FarmRun::StateMoving_CheckFrozen() {
  LOG_INFO("面具男, 移动.");
  const double started = clock().Now();
  cv::Mat previous;
  while (true) {
    if (StopRequested()) {
      LOG_INFO("收到停止请求, 不再观察移动.");
      return DungeonState::Quit;
    }
    if (clock().Now() - started > kWalkLimit) {
      LOG_INFO("移动时间过长. 进行状态检查...");
      return std::nullopt;
    }
    device().Sleep(3);
    const IdentifyResult seen = IdentifyState();
    if (seen.dungeon_state == DungeonState::Map) {
      LOG_INFO("开始移动失败. 不要停下来啊面具男!");
      FindCoordsOrElseExecuteFallbackAndWait("dungFlag"_tpl, {kMoveButton, kCorner}, 1);
      return DungeonState::Dungeon;
    }
    if (seen.dungeon_state != DungeonState::Dungeon) {
      LOG_INFO(fmt::format("已退出移动状态. 当前状态: {}.", ToString(seen.dungeon_state)));
      return seen.dungeon_state;
    }
    // A lost frame (after a reconnect) cannot be compared; the next sample can.
    if (!previous.empty() && !seen.image.empty()) {
      const double difference = MeanGreyDifference(previous, seen.image);
      LOG_DEBUG(fmt::format("移动停止检查:{:.2f}", difference));
      if (difference < 0.1) {
        LOG_INFO("已退出移动状态.进行状态检查...");
        return std::nullopt;
      }
    }
    previous = seen.image;
  }
}

}  // namespace tarnell::engine
