#include "vision/frame_content.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "vision/task_pool.h"

namespace tarnell::vision {

namespace {
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

// Four independent lanes keep the multiplier busy; a frame hashes in a
// fraction of a millisecond, about the time it takes to read it.
void HashBytes(const unsigned char* bytes, size_t n, std::array<std::uint64_t, 4>& lanes) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (size_t k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i + 8 * k, 8);
      lanes[k] = (lanes[k] + word) * kMultiplier;
    }
  }
  for (; i < n; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, std::min<size_t>(8, n - i));
    lanes[0] = (lanes[0] + word) * kMultiplier;
  }
}

// Rows a task reads: a frame's bands are read on several cores, each check
// hashes its frame before anything else can start.
constexpr int kBandRows = 200;

int Bands(const cv::Mat& image) { return std::max(1, (image.rows + kBandRows - 1) / kBandRows); }

cv::Range BandRows(const cv::Mat& image, int band) {
  return {band * kBandRows, std::min(image.rows, (band + 1) * kBandRows)};
}
}  // namespace

std::uint64_t ContentHash(const cv::Mat& image) {
  std::vector<std::uint64_t> band_hashes(Bands(image));
  // Row by row, so that a view into a larger image hashes as its copy does.
  const size_t row_bytes = image.cols * image.elemSize();
  RunTasks(static_cast<int>(band_hashes.size()), [&](int band) {
    std::array<std::uint64_t, 4> lanes{
        static_cast<std::uint64_t>(image.rows), static_cast<std::uint64_t>(image.cols),
        static_cast<std::uint64_t>(image.type()), static_cast<std::uint64_t>(band)};
    const cv::Range rows = BandRows(image, band);
    for (int y = rows.start; y < rows.end; ++y) HashBytes(image.ptr(y), row_bytes, lanes);
    std::uint64_t h = 0;
    for (const std::uint64_t lane : lanes) h = Mix(h ^ Mix(lane));
    band_hashes[band] = h;
  });
  std::uint64_t h = 0;
  for (const std::uint64_t band : band_hashes) h = Mix(h ^ band);
  return h;
}

bool SameContent(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type()) return false;
  if (a.data == b.data && a.step == b.step) return true;
  const size_t row_bytes = a.cols * a.elemSize();
  std::atomic<bool> differ{false};
  RunTasks(Bands(a), [&](int band) {
    const cv::Range rows = BandRows(a, band);
    for (int y = rows.start; y < rows.end && !differ.load(std::memory_order_relaxed); ++y) {
      if (std::memcmp(a.ptr(y), b.ptr(y), row_bytes) != 0) differ = true;
    }
  });
  return !differ;
}

}  // namespace tarnell::vision
