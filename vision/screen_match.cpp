/*
 * Matches the full screen directly when no region list applies, and otherwise only the masked area
 * around the search window, from which BestWithBlackSurround derives the result using the screen
 * size and the area's offset.
 */
#include "vision/screen_match.h"

#include "vision/fast_match.h"
#include "vision/region_mask.h"

namespace tarnell::vision {
using namespace tarnell::common;

MatchScore MatchOnScreen(const cv::Mat& screen, const CachedTemplate& templ,
                         const std::optional<RegionList>& roi, std::optional<std::uint64_t> screen_hash) {
  if (!roi || roi->empty() || screen.empty()) return FastMatch(screen, templ, screen_hash);
  const MaskedArea masked = MaskedSearchArea(screen, *roi, templ.image.size());
  // The screen's hash is not passed on here, since the area's pixels are not the whole screen's.
  return BestWithBlackSurround(screen.size(), masked.area, masked.offset, templ.image,
                               [&](const cv::Mat& area, const cv::Mat&) { return FastMatch(area, templ); });
}

}  // namespace tarnell::vision
