#pragma once
// matchTemplate + minMaxLoc over a whole image, sped up for the many checks an
// identification pass makes on one frame. Same choice and score (to float
// rounding of the correlation and of the windows' variance) as the direct
// computation.
#include <cstdint>
#include <optional>

#include "vision/best_match.h"
#include "vision/template_cache.h"

namespace tarnell::vision {

// Thread-local caches: the spectra of the last two images (compared by
// content, never by address) and the buffers a check works in. `image_hash`,
// when given, is the image's ContentHash, which the caller already made.
// Throws cv::Exception on inputs matchTemplate would refuse.
MatchScore FastMatch(const cv::Mat& image, const CachedTemplate& templ,
                     std::optional<std::uint64_t> image_hash = std::nullopt);

// The cached-spectra path whatever the image size: an 8UC3 image at least as
// large as the template, which must have some variance.
MatchScore SpectralMatch(const cv::Mat& image, const CachedTemplate& templ,
                         std::optional<std::uint64_t> image_hash = std::nullopt);

}  // namespace tarnell::vision
