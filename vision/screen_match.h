#pragma once
// The best placement of a template on a screen image with an optional region
// list, as if the whole masked frame had been matched.
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>

#include "common/geometry.h"
#include "vision/best_match.h"
#include "vision/template_cache.h"

namespace tarnell::vision {

// Throws cv::Exception on inputs matchTemplate would refuse. An empty region
// list is taken as none. `screen_hash`, when given, is the screen's ContentHash.
MatchScore MatchOnScreen(const cv::Mat& screen, const CachedTemplate& templ,
                         const std::optional<common::RegionList>& roi,
                         std::optional<std::uint64_t> screen_hash = std::nullopt);

}  // namespace tarnell::vision
