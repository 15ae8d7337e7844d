#pragma once
// Best placements found on recent frames, for checks repeated on the very
// same picture: a walk's last frames, a dialogue waiting for a tap, a loading
// screen. A result is kept for the frame's content (a hash over the pixels,
// then a full comparison), the decoded template and the region list; a
// replaced template file decodes into a new template, so results of the old
// one are never found again. Worker-thread local, a few frames at most.
#include <memory>
#include <opencv2/core.hpp>
#include <optional>

#include "common/geometry.h"
#include "vision/best_match.h"
#include "vision/template_cache.h"

namespace tarnell::tests {
struct ResultCacheAccess;
}

namespace tarnell::vision {

// What MatchOnScreen gives, from the cache when this thread has matched the
// same template with the same regions on an identical frame. Throws as
// MatchOnScreen does; nothing is kept then.
MatchScore RememberedMatchOnScreen(const cv::Mat& screen, const std::shared_ptr<const CachedTemplate>& templ,
                                   const std::optional<common::RegionList>& roi);

// This thread's switch of the cache and its tally. The program keeps the
// cache on; the test kit turns it off to compare and reads the tally.
class ResultCacheControls {
  friend struct tests::ResultCacheAccess;
  friend MatchScore RememberedMatchOnScreen(const cv::Mat&, const std::shared_ptr<const CachedTemplate>&,
                                            const std::optional<common::RegionList>&);
  static ResultCacheControls& ThisThread();

  bool enabled = true;
  long hits = 0;  // checks answered from the cache
};

}  // namespace tarnell::vision
