/*
 * Answers questions about a screen by scoring templates in a small window or over the full frame.
 * The checks go through MatchIn, which turns a failed match into an absent score, and then compare
 * that score with a threshold. The two target checks return the target's own position while it is
 * still to be dealt with, and also when no match could be made, so a failed look never counts as
 * done. The cursor and fast-forward checks report a failed look as not found.
 */
#include "vision/navigation.h"

#include <fmt/format.h>

#include <array>
#include <opencv2/imgproc.hpp>

#include "common/log.h"
#include "common/template_literal.h"
#include "vision/best_match.h"
#include "vision/fast_match.h"
#include "vision/template_cache.h"

namespace tarnell::vision {
using namespace tarnell::common;

namespace {
// Compared with a strict >, so a score of exactly 0.8 does not pass; CheckIf_FocusCursor has its
// own limit, which 0.8 does pass.
constexpr double kStrictThreshold = 0.8;
constexpr int kProbeHalf = 33;
constexpr int kCentrePatch = 15;
constexpr std::array<const char*, 3> kStaircaseKinds{"stair_up"_tpl, "stair_down"_tpl, "stair_teleport"_tpl};
// The party's marker on the map, in the order they are tried.
constexpr std::array<const char*, 4> kPartyMarkers{"cursor_0"_tpl, "cursor_1"_tpl, "cursor_2"_tpl,
                                                   "cursor_3"_tpl};

// Best placement of a template inside a window of the screen (clipped to it);
// absent without a screen, and (logged) when the window cannot be matched.
std::optional<MatchScore> MatchIn(const cv::Mat& screen, const cv::Rect& window,
                                  const CachedTemplate& templ) {
  if (screen.empty()) return std::nullopt;
  const cv::Rect clipped = window & cv::Rect(0, 0, screen.cols, screen.rows);
  try {
    // Thrown only to reach the handler below, so that a window off the screen is logged and
    // reported like a match OpenCV refuses.
    if (clipped.empty())
      throw cv::Exception(cv::Error::StsBadSize, "probe window outside the screen", __func__, "", 0);
    if (clipped.size() == screen.size()) return FastMatch(screen, templ);
    MatchScore best = MatchDirect(screen(clipped), templ.image);
    // MatchDirect saw only the window, so its location counts from the window's corner: a hit at
    // (5, 3) in a window starting at (67, 167) becomes (72, 170) on the screen.
    best.loc += clipped.tl();
    return best;
  } catch (const cv::Exception& e) {
    LOG_ERROR(e.what());
    return std::nullopt;
  }
}

// A template that does not load gives the same absent result as a failed match, so callers cannot
// tell the two apart.
std::optional<MatchScore> MatchIn(const cv::Mat& screen, const cv::Rect& window, const std::string& name) {
  const auto templ = LoadTemplate(name);
  if (!templ) return std::nullopt;
  return MatchIn(screen, window, *templ);
}

cv::Rect WholeScreen(const cv::Mat& screen) { return {0, 0, screen.cols, screen.rows}; }

// For p = (100, 200) this covers x 67 to 132 and y 167 to 232. Near an edge it may reach off the
// screen; MatchIn clips it.
cv::Rect ProbeWindow(const Position& p) {
  return {p.x - kProbeHalf, p.y - kProbeHalf, 2 * kProbeHalf, 2 * kProbeHalf};
}

std::optional<Position> MapPosition(const TargetInfo& target) {
  if (const auto* position = std::get_if<Position>(&target.roi)) return *position;
  return std::nullopt;
}

std::string Percent(const MatchScore& m) { return fmt::format("{:.2f}", m.score * 100.0); }

bool IsStaircaseKind(const std::string& target) {
  for (const char* kind : kStaircaseKinds) {
    if (target == kind) return true;
  }
  return false;
}
}  // namespace

std::optional<Position> CheckIf_ReachPosition(const cv::Mat& screenImage, const TargetInfo& targetInfo) {
  const auto position = MapPosition(targetInfo);
  if (!position) return std::nullopt;
  for (const char* marker : kPartyMarkers) {
    const auto match = MatchIn(screenImage, ProbeWindow(*position), marker);
    // A marker that could not be matched is skipped and the next one tried. If none can be
    // matched, the loop ends and the target counts as not reached.
    if (!match) continue;
    LOG_DEBUG(fmt::format("目标格搜素{}, 匹配程度:{}%", ToString(*position), Percent(*match)));
    if (match->score > kStrictThreshold) {
      LOG_DEBUG("已达到检测阈值.");
      return std::nullopt;
    }
  }
  return position;
}

std::optional<Position> CheckIf_throughStair(const cv::Mat& screenImage, const TargetInfo& targetInfo) {
  const auto position = MapPosition(targetInfo);
  if (!position) return std::nullopt;
  const std::string& name = targetInfo.target;
  if (IsStaircaseKind(name)) {
    const auto match = MatchIn(screenImage, ProbeWindow(*position), name);
    // Unable to look: keep the staircase as not yet passed.
    if (!match) return position;
    LOG_DEBUG(fmt::format("搜索楼梯{}, 匹配程度:{}%", name, Percent(*match)));
    if (match->score > kStrictThreshold) {
      LOG_INFO("判定为楼梯存在, 尚未通过.");
      return position;
    }
    return std::nullopt;
  }
  // The sense is reversed from here on: a staircase that shows means not yet passed, a floor
  // marker that shows means passed. The position plays no part in this search and is only what
  // gets returned.
  const auto match = MatchIn(screenImage, WholeScreen(screenImage), name);
  if (!match) return position;
  LOG_DEBUG(fmt::format("搜索楼层标识{}, 匹配程度:{}%", name, Percent(*match)));
  if (match->score > kStrictThreshold) {
    LOG_INFO("楼层正确, 判定为已通过");
    return std::nullopt;
  }
  return position;
}

bool CheckIf_FocusCursor(const cv::Mat& screenImage, const std::string& shortPathOfTarget) {
  const auto templ = LoadTemplate(shortPathOfTarget);
  if (!templ) return false;
  const auto match = MatchIn(screenImage, WholeScreen(screenImage), *templ);
  if (!match) return false;
  const MatchScore best = *match;
  LOG_DEBUG(fmt::format("搜索到疑似{}, 匹配程度:{}%", shortPathOfTarget, Percent(best)));
  if (best.score < 0.8) return false;
  if (best.score <= 0.9) LOG_DEBUG(fmt::format("警告: {}的匹配程度超过了80%但不足90%", shortPathOfTarget));
  const cv::Mat& t = templ->image;
  // Centred by integer division: a 61 pixel wide template gives columns 23 to 37. One only 10 wide
  // gives a start of -2, which the clipping below cuts to its columns 0 to 9.
  const cv::Rect patch((t.cols - kCentrePatch) / 2, (t.rows - kCentrePatch) / 2, kCentrePatch, kCentrePatch);
  const cv::Rect in_template = patch & cv::Rect(0, 0, t.cols, t.rows);
  if (in_template.empty()) return false;
  cv::Mat screen_grey, templ_grey, difference;
  cv::cvtColor(screenImage(in_template + best.loc), screen_grey, cv::COLOR_BGR2GRAY);
  cv::cvtColor(t(in_template), templ_grey, cv::COLOR_BGR2GRAY);
  cv::absdiff(screen_grey, templ_grey, difference);
  // Grey differences run from 0 to 255, so a mean of 51 gives 0.2 and just fails the test below.
  const double centre_difference = cv::mean(difference)[0] / 255.0;
  LOG_DEBUG(fmt::format("中心匹配检查:{:.2f}", centre_difference));
  return centre_difference < 0.2;
}

std::optional<Position> CheckIf_fastForwardOff(const cv::Mat& screenImage) {
  const auto match = MatchIn(screenImage, cv::Rect(240 - 50, 1490 - 50, 100, 100), "fastforward_off"_tpl);
  if (!match || match->score <= kStrictThreshold) return std::nullopt;
  const Position position{match->loc.x, match->loc.y};
  LOG_INFO(fmt::format("快进未开启, 即将开启.{}", ToString(position)));
  return position;
}

}  // namespace tarnell::vision
