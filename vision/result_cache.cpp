#include "vision/result_cache.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <list>

#include "vision/frame_content.h"
#include "vision/screen_match.h"

namespace tarnell::vision {
using namespace tarnell::common;

namespace {
// A frame and its colour-filtered copy, which some passes check in turn.
constexpr size_t kFrames = 2;
// An identification pass makes about thirty checks, the quest's lists add a few.
constexpr size_t kResultsPerFrame = 64;

struct Result {
  // Held, so that no other template can take its address while the result is kept.
  std::shared_ptr<const CachedTemplate> templ;
  std::optional<RegionList> roi;
  MatchScore best;
};

struct FrameResults {
  std::uint64_t hash = 0;
  // The caller's image itself: a copy would cost a frame's memory. Should the
  // caller draw into it, its content no longer has `hash`, and finds no results.
  cv::Mat pixels;
  std::deque<Result> results;
};

struct ResultCache {
  std::list<FrameResults> frames;  // most recently used first
};

ResultCache& Cache() {
  thread_local ResultCache cache;
  return cache;
}

FrameResults* Find(ResultCache& cache, const cv::Mat& screen, std::uint64_t hash) {
  for (auto it = cache.frames.begin(); it != cache.frames.end(); ++it) {
    if (it->hash == hash && SameContent(it->pixels, screen)) {
      cache.frames.splice(cache.frames.begin(), cache.frames, it);
      return &cache.frames.front();
    }
  }
  return nullptr;
}

// A new entry for the frame, in the buffers of the least recently used one when all are taken.
FrameResults& Add(ResultCache& cache, const cv::Mat& screen, std::uint64_t hash) {
  if (cache.frames.size() < kFrames)
    cache.frames.emplace_front();
  else
    cache.frames.splice(cache.frames.begin(), cache.frames, std::prev(cache.frames.end()));
  FrameResults& entry = cache.frames.front();
  entry.hash = hash;
  entry.pixels = screen;
  entry.results.clear();
  return entry;
}
}  // namespace

MatchScore RememberedMatchOnScreen(const cv::Mat& screen, const std::shared_ptr<const CachedTemplate>& templ,
                                   const std::optional<RegionList>& roi) {
  ResultCache& cache = Cache();
  ResultCacheControls& controls = ResultCacheControls::ThisThread();
  if (!controls.enabled) {
    cache.frames.clear();
    return MatchOnScreen(screen, *templ, roi);
  }
  const std::uint64_t hash = ContentHash(screen);
  FrameResults* frame = Find(cache, screen, hash);
  if (frame) {
    const auto kept = std::find_if(frame->results.begin(), frame->results.end(),
                                   [&](const Result& r) { return r.templ == templ && r.roi == roi; });
    if (kept != frame->results.end()) {
      ++controls.hits;
      return kept->best;
    }
  }
  const MatchScore best = MatchOnScreen(screen, *templ, roi, hash);
  if (!frame) frame = &Add(cache, screen, hash);
  if (frame->results.size() == kResultsPerFrame) frame->results.pop_front();
  frame->results.push_back({templ, roi, best});
  return best;
}

ResultCacheControls& ResultCacheControls::ThisThread() {
  thread_local ResultCacheControls controls;
  return controls;
}

}  // namespace tarnell::vision
