// Serving the first navigation target on the open dungeon map: finding it,
// sending the party there and deciding whether it is done.
#include <stdexcept>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "common/log.h"
#include "common/template_literal.h"
#include "engine/farm_run.h"
#include "engine/game_points.h"
#include "vision/navigation.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

namespace {

// Between two looks while waiting at a place: a battle is still met within a
// second, and the device is not asked for captures back to back.
constexpr double kPlaceWaitPause = 1;
// Tapped after a drag so the map does not keep the drag's momentum.
constexpr Position kMapNeutralPoint{1, 1255};

struct MapUnavailable : std::runtime_error {
  MapUnavailable() : std::runtime_error("地图不可用.") {}
};

bool StartsWith(const std::string& text, std::string_view prefix) { return text.starts_with(prefix); }
bool IsStair(const TargetInfo& t) { return StartsWith(t.target, "stair"); }
bool IsPointTarget(const TargetInfo& t) { return t.target == "position" || IsStair(t); }

// Places walked to without the centre test.
bool WalksWithoutCentreTest(const TargetInfo& t) {
  static const std::vector<std::string> normal_places = {"harken", "chest", "leaveDung", "position"};
  return std::ranges::count(normal_places, t.target) > 0 || t.target.ends_with("_quit") || IsStair(t);
}

std::optional<RegionList> RegionsOf(const TargetInfo& t) {
  const auto* regions = std::get_if<RegionList>(&t.roi);
  if (!regions || regions->empty()) return std::nullopt;
  return *regions;
}

std::string Print(const Drag& d) { return fmt::format("[{}, {}, {}, {}]", d[0], d[1], d[2], d[3]); }

std::string PrintRoi(const TargetRoi& roi) {
  if (const auto* p = std::get_if<Position>(&roi)) return ToString(*p);
  if (const auto* regions = std::get_if<RegionList>(&roi)) {
    std::string out = "[";
    for (std::size_t i = 0; i < regions->size(); ++i) out += (i ? ", " : "") + Print((*regions)[i]);
    return out + "]";
  }
  return "None";
}

void WalkTo(FarmRun& run, Position found) {
  run.device().Press(found);
  run.device().Press(kMoveButton);
}

// A place reached: wait there until the stay is old enough, unless a battle begins.
std::optional<DungeonState> WaitAtPlace(FarmRun& run, double waitTimer, std::vector<TargetInfo>& targets) {
  auto& dev = run.device();
  const double timeout = run.quest().dungwaittimeout;
  LOG_INFO("经过对比中心区域, 判断为抵达目标地点.");
  LOG_INFO("开始等待...等待...");
  dev.PressReturn();
  dev.Sleep(0.5);
  dev.PressReturn();
  while (true) {
    const double passed = run.clock().Now() - waitTimer;
    if (passed > timeout) {
      LOG_INFO("等得够久了. 目标地点完成.");
      targets.erase(targets.begin());
      dev.Sleep(1);
      dev.Press(kMapButton);
      return std::nullopt;
    }
    // A stop request must not sit out the rest of the wait.
    if (run.StopRequested()) {
      LOG_INFO("收到停止请求, 不再等待.");
      return std::nullopt;
    }
    LOG_INFO(fmt::format("还需要等待{}秒.", timeout - passed));
    if (CheckIf(dev.ScreenShot(), "combatActive"_tpl)) return DungeonState::Combat;
    dev.Sleep(kPlaceWaitPause);
  }
}

// Drags the found spot halfway towards the screen centre and looks again, so
// the tap lands well inside the map.
std::optional<Position> CentreAndLookAgain(FarmRun& run, const std::string& name, Position p) {
  auto& dev = run.device();
  LOG_DEBUG(fmt::format("拖动: {},{} -> 450,800", p.x, p.y));
  dev.DeviceShell(fmt::format("input swipe {} {} {} {}", p.x, p.y, (p.x + 450) / 2, (p.y + 800) / 2));
  dev.Sleep(2);
  dev.Press(kMapNeutralPoint);
  return CheckIf(dev.ScreenShot(), name);
}

}  // namespace

std::optional<Position> FarmRun::StateMap_FindSwipeClick(const TargetInfo& targetInfo) {
  auto& dev = device();
  std::optional<Position> result;
  for (const auto& swipe : targetInfo.swipeDir) {
    cv::Mat screen = dev.ScreenShot();
    if (!CheckIf(screen, "mapFlag"_tpl)) throw MapUnavailable();
    if (swipe) {
      const auto& d = *swipe;
      LOG_DEBUG(fmt::format("拖动地图:{} {} {} {}", d[0], d[1], d[2], d[3]));
      dev.DeviceShell(fmt::format("input swipe {} {} {} {}", d[0], d[1], d[2], d[3]));
      dev.Sleep(2);
      screen = dev.ScreenShot();
    }
    if (targetInfo.target == "position") {
      LOG_INFO(fmt::format("当前目标: 地点{}", PrintRoi(targetInfo.roi)));
      result = CheckIf_ReachPosition(screen, targetInfo);
      continue;
    }
    if (IsStair(targetInfo)) {
      LOG_INFO(fmt::format("当前目标: 楼梯{}", targetInfo.target));
      result = CheckIf_throughStair(screen, targetInfo);
      continue;
    }
    LOG_INFO(fmt::format("搜索{}...", targetInfo.target));
    const auto regions = RegionsOf(targetInfo);
    auto found = CheckIf(screen, targetInfo.target, regions);
    if (!found) {
      result.reset();
      continue;
    }
    LOG_INFO(fmt::format("找到了 {}! {}", targetInfo.target, ToString(*found)));
    if (targetInfo.target == "chest" && swipe) {
      LOG_DEBUG(fmt::format("宝箱热力图: 地图:{} 方向:{} 位置:{}", setting().options.farmtarget,
                            Print(*swipe), ToString(*found)));
    }
    if (!regions) found = CentreAndLookAgain(*this, targetInfo.target, *found);
    return found;
  }
  return result;
}

std::optional<DungeonState> FarmRun::StateSearch(double waitTimer, std::vector<TargetInfo>& targetInfoList) {
  auto& dev = device();
  const TargetInfo target = targetInfoList.front();
  if (!CheckIf(dev.ScreenShot(), "mapFlag"_tpl)) return std::nullopt;

  std::optional<Position> found;
  try {
    found = StateMap_FindSwipeClick(target);
  } catch (const MapUnavailable& e) {
    LOG_INFO(fmt::format("错误: '{}'", e.what()));
    return std::nullopt;
  }

  if (!found) {
    if (target.target == "chest") {
      targetInfoList.erase(targetInfoList.begin());
      LOG_INFO("没有找到宝箱.\n停止检索宝箱.");
    } else if (IsPointTarget(target)) {
      targetInfoList.erase(targetInfoList.begin());
      LOG_INFO("已经抵达目标地点或目标楼层.");
    } else {
      LOG_INFO(fmt::format("未找到目标{}.", target.target));
    }
    return DungeonState::Map;
  }
  if (WalksWithoutCentreTest(target)) {
    WalkTo(*this, *found);
    return StateMoving_CheckFrozen();
  }
  if (CheckIf_FocusCursor(dev.ScreenShot(), target.target)) {
    LOG_INFO("经过对比中心区域, 确认没有抵达.");
    WalkTo(*this, *found);
    return StateMoving_CheckFrozen();
  }
  if (quest().dungwaittimeout == 0) {
    LOG_INFO("经过对比中心区域, 判断为抵达目标地点.");
    LOG_INFO("无需等待, 当前目标已完成.");
    targetInfoList.erase(targetInfoList.begin());
    return DungeonState::Map;
  }
  return WaitAtPlace(*this, waitTimer, targetInfoList);
}

}  // namespace tarnell::engine
