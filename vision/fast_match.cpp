#include "vision/fast_match.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <opencv2/imgproc.hpp>
#include <tuple>
#include <vector>

#include "vision/spectrum_sum.h"

namespace {
// Below this many pixels matchTemplate itself is cheap enough, and caching
// spectra of a one-off small area would only push frames out of the cache.
constexpr int kCachedAreaPixels = 400 * 1000;
// A frame's entry holds up to ~85 MB (window sums, spectra of both tilings):
// only the last image is kept.
constexpr size_t kCachedImages = 1;
// Whole-frame spectra of a template take 17 MB, tiled ones 0.8 MB; what does
// not fit is transformed again at each check.
constexpr size_t kTemplateSpectraBytes = size_t{32} << 20;
// An entry used within this many lookups is kept in favour of a new one:
// a pass cycling through more templates than fit would otherwise evict
// every entry just before its next use.
constexpr std::uint64_t kRecentLookups = 64;
// Whole-frame spectra would fill the budget with one or two templates and be
// evicted before a pass comes round to them again.
constexpr size_t kLargestCachedSpectra = kTemplateSpectraBytes / 4;

// Overlap-save tiling: tiles of tile_w x tile_h placed every stride; a
// template up to (tile - stride + 1) fits every stride's worth of placements.
// A tile the size of the image with the image's own stride is the whole frame
// in one transform (circular wrap-around never reaches a valid placement).
struct Geometry {
  int tile_w = 0, tile_h = 0, stride_x = 0, stride_y = 0;
  auto operator<=>(const Geometry&) const = default;
};

struct TileLayout {
  int columns = 0, rows = 0;
};

TileLayout Layout(const Geometry& g, cv::Size covered) {
  return {(covered.width + g.stride_x - 1) / g.stride_x, (covered.height + g.stride_y - 1) / g.stride_y};
}

// Transform cost per point (relative), measured on OpenCV 4.6's real DFT:
// 256 x 256 tiles stay in cache, the whole frame does not. Larger tiles never
// pay for their extra forward transforms on a 900 x 1600 frame.
constexpr int kTileSize = 256;
constexpr int kTileMaxTemplate = 64;
constexpr double kTileCostPerPoint = 1.0;
constexpr double kWholeFrameCostPerPoint = 2.4;

// Per channel, the tile's spectrum (CCS packed).
using Planes = std::array<cv::Mat, 3>;

struct ImageEntry {
  cv::Mat image;
  std::array<cv::Mat, 3> sum;  // CV_32S integral per channel: exact window sums
  cv::Mat sqsum;               // CV_64F integral of the sum of squares over channels: exact
  std::map<Geometry, std::vector<Planes>> spectra;
};

// The cheapest tiling for this template: its inverse transforms, plus the
// image's three forward ones when no earlier check of the frame made them.
Geometry ChooseGeometry(const ImageEntry& entry, cv::Size templ) {
  const cv::Size image = entry.image.size();
  const cv::Size grid(image.width - templ.width + 1, image.height - templ.height + 1);
  auto cost = [&](const Geometry& g, double cost_per_point) {
    const TileLayout used = Layout(g, grid), all = Layout(g, image);
    const double tile = static_cast<double>(g.tile_w) * g.tile_h * cost_per_point;
    const double forward = entry.spectra.count(g) ? 0 : 3.0 * all.columns * all.rows * tile;
    return used.columns * used.rows * tile + forward;
  };
  const Geometry whole{image.width, image.height, image.width, image.height};
  const bool tiles_fit = templ.width <= kTileMaxTemplate && templ.height <= kTileMaxTemplate &&
                         (image.width > kTileSize || image.height > kTileSize);
  if (!tiles_fit) return whole;
  const int stride = kTileSize - kTileMaxTemplate + 1;
  const Geometry tiled{kTileSize, kTileSize, stride, stride};
  return cost(tiled, kTileCostPerPoint) < cost(whole, kWholeFrameCostPerPoint) ? tiled : whole;
}

bool SameContent(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type()) return false;
  const size_t row_bytes = a.cols * a.elemSize();
  for (int y = 0; y < a.rows; ++y) {
    if (std::memcmp(a.ptr(y), b.ptr(y), row_bytes) != 0) return false;
  }
  return true;
}

ImageEntry MakeEntry(const cv::Mat& image) {
  ImageEntry entry;
  entry.image = image.clone();
  std::vector<cv::Mat> channels;
  cv::split(entry.image, channels);
  // Sums of three squares of bytes stay below 2^24: exact in float.
  cv::Mat squares = cv::Mat::zeros(image.size(), CV_32F), channel_squares;
  for (int c = 0; c < 3; ++c) {
    cv::integral(channels[c], entry.sum[c], CV_32S);
    cv::multiply(channels[c], channels[c], channel_squares, 1.0, CV_32F);
    squares += channel_squares;
  }
  cv::integral(squares, entry.sqsum, CV_64F);
  return entry;
}

// Per channel 8-bit planes and means: what tile spectra are made from.
struct Channels {
  std::array<cv::Mat, 3> planes;
  cv::Scalar mean;
};

Channels Split(const cv::Mat& image, const cv::Scalar& mean) {
  Channels channels{{}, mean};
  cv::split(image, channels.planes.data());
  return channels;
}

struct TemplateStats {
  Channels channels;
  double norm = 0;  // as matchTemplate computes it
};

TemplateStats Stats(const cv::Mat& templ) {
  cv::Scalar mean, sdv;
  cv::meanStdDev(templ, mean, sdv);
  const double inv_area = 1. / (static_cast<double>(templ.rows) * templ.cols);
  double norm = sdv[0] * sdv[0] + sdv[1] * sdv[1] + sdv[2] * sdv[2] + sdv[3] * sdv[3];
  norm = std::sqrt(norm);
  norm /= std::sqrt(inv_area);
  return {Split(templ, mean), norm};
}

// Spectrum of the region of `channels` at `origin`, less each channel's mean
// (the transforms then carry no large constant part, which keeps their
// rounding small), zero-padded to the tile. Transformed in place: no
// temporary plane of the tile's size.
void TileSpectrum(const Channels& channels, cv::Point origin, const Geometry& g, Planes& out) {
  const cv::Rect inside =
      cv::Rect(origin, cv::Size(g.tile_w, g.tile_h)) & cv::Rect(cv::Point(0, 0), channels.planes[0].size());
  for (int c = 0; c < 3; ++c) {
    out[c].create(g.tile_h, g.tile_w, CV_32F);
    out[c].setTo(0);
    cv::Mat placed = out[c](cv::Rect(cv::Point(0, 0), inside.size()));
    channels.planes[c](inside).convertTo(placed, CV_32F, 1.0, -channels.mean[c]);
    cv::dft(out[c], out[c], 0, inside.height);
  }
}

class TemplateSpectraCache {
 public:
  // The spectra, valid until the next call.
  const Planes& Get(const CachedTemplate& templ, const TemplateStats& stats, const Geometry& g) {
    ++lookups_;
    const Key key{templ.id, g};
    if (auto it = index_.find(key); it != index_.end()) {
      it->second->last_use = lookups_;
      order_.splice(order_.begin(), order_, it->second);
      return it->second->planes;
    }
    TileSpectrum(stats.channels, {0, 0}, g, scratch_);
    const size_t bytes = Bytes(scratch_);
    if (bytes > kLargestCachedSpectra) return scratch_;
    while (bytes_ + bytes > kTemplateSpectraBytes && !order_.empty() &&
           lookups_ - order_.back().last_use > kRecentLookups) {
      bytes_ -= Bytes(order_.back().planes);
      index_.erase(order_.back().key);
      order_.pop_back();
    }
    if (bytes_ + bytes > kTemplateSpectraBytes) return scratch_;
    bytes_ += bytes;
    order_.push_front({key, std::move(scratch_), lookups_});
    scratch_ = Planes();
    index_[key] = order_.begin();
    return order_.front().planes;
  }

 private:
  using Key = std::tuple<std::uint64_t, Geometry>;
  struct Spectra {
    Key key;
    Planes planes;
    std::uint64_t last_use = 0;
  };
  static size_t Bytes(const Planes& planes) { return 3 * planes[0].total() * planes[0].elemSize(); }

  std::list<Spectra> order_;
  std::map<Key, std::list<Spectra>::iterator> index_;
  size_t bytes_ = 0;
  std::uint64_t lookups_ = 0;
  // Spectra that do not fit, reused from check to check.
  Planes scratch_;
};

// Everything a worker thread keeps between checks, so that a pass does not
// allocate and fault in fresh buffers for every template.
struct MatchContext {
  std::list<ImageEntry> images;
  TemplateSpectraCache templates;
  std::vector<cv::Mat> correlation;  // one plane per tile
};

MatchContext& Context() {
  thread_local MatchContext context;
  return context;
}

ImageEntry& Entry(MatchContext& context, const cv::Mat& image) {
  for (auto it = context.images.begin(); it != context.images.end(); ++it) {
    if (SameContent(it->image, image)) {
      context.images.splice(context.images.begin(), context.images, it);
      return context.images.front();
    }
  }
  // The oldest entry goes before the new one is built, so that they never coexist.
  if (context.images.size() >= kCachedImages) context.images.pop_back();
  context.images.push_front(MakeEntry(image));
  return context.images.front();
}

const std::vector<Planes>& ImageSpectra(ImageEntry& entry, const Geometry& g) {
  auto it = entry.spectra.find(g);
  if (it != entry.spectra.end()) return it->second;
  const TileLayout layout = Layout(g, entry.image.size());
  const Channels channels = Split(entry.image, cv::mean(entry.image));
  std::vector<Planes> tiles(static_cast<size_t>(layout.columns) * layout.rows);
  cv::parallel_for_(cv::Range(0, static_cast<int>(tiles.size())), [&](const cv::Range& range) {
    for (int i = range.start; i < range.end; ++i) {
      const cv::Point origin((i % layout.columns) * g.stride_x, (i / layout.columns) * g.stride_y);
      TileSpectrum(channels, origin, g, tiles[i]);
    }
  });
  return entry.spectra.emplace(g, std::move(tiles)).first->second;
}

// matchTemplate's normalisation, step for step, so that only the correlation
// term (float transform rounding) can differ from the direct computation.
// Window sums are exact integers, so summing them per channel or over all
// channels at once gives the same doubles.
class Normaliser {
 public:
  Normaliser(const ImageEntry& entry, cv::Size templ, double norm)
      : entry_(entry),
        templ_(templ),
        norm_(norm),
        inv_area_(1. / (static_cast<double>(templ.height) * templ.width)) {}

  // Best of row y over columns [x0, x1), `corr` holding the correlation from x0 on.
  // Placements that provably cannot beat `best` skip the division.
  void ScanRow(int y, int x0, int x1, const float* corr, MatchScore& best) const {
    const int w = templ_.width, h = templ_.height;
    std::array<const int*, 3> top, bottom;
    for (int c = 0; c < 3; ++c) {
      top[c] = entry_.sum[c].ptr<int>(y);
      bottom[c] = entry_.sum[c].ptr<int>(y + h);
    }
    const double* q_top = entry_.sqsum.ptr<double>(y);
    const double* q_bottom = entry_.sqsum.ptr<double>(y + h);
    for (int x = x0; x < x1; ++x) {
      const double num = corr[x - x0];
      // Below this the score is certainly lower than the best so far (any sign).
      if (best.score > 0 && num <= 0) continue;
      double wnd_mean2 = 0;
      for (int c = 0; c < 3; ++c) {
        const double t = static_cast<double>(top[c][x]) - top[c][x + w] - bottom[c][x] + bottom[c][x + w];
        wnd_mean2 += t * t;
      }
      wnd_mean2 *= inv_area_;
      const double wnd_sum2 = q_top[x] - q_top[x + w] - q_bottom[x] + q_bottom[x + w];
      const double diff2 = std::max(wnd_sum2 - wnd_mean2, 0.0);
      if (best.score > 0) {
        const double reach = best.score * (1 - 1e-6);
        if (num * num < reach * reach * diff2 * norm_ * norm_) continue;
      }
      const float score = Score(num, diff2, wnd_sum2);
      if (score > best.score) best = {score, {x, y}};
    }
  }

 private:
  float Score(double num, double diff2, double wnd_sum2) const {
    const double t = diff2 <= std::min(0.5, 10 * FLT_EPSILON * wnd_sum2) ? 0 : std::sqrt(diff2) * norm_;
    if (std::fabs(num) < t) return static_cast<float>(num / t);
    if (std::fabs(num) < t * 1.125) return num > 0 ? 1.0f : -1.0f;
    return 0.0f;
  }

  const ImageEntry& entry_;
  cv::Size templ_;
  double norm_;
  double inv_area_;
};
}  // namespace

MatchScore SpectralMatch(const cv::Mat& image, const CachedTemplate& templ) {
  MatchContext& context = Context();
  ImageEntry& entry = Entry(context, image);
  const cv::Size tsize = templ.image.size();
  const Geometry g = ChooseGeometry(entry, tsize);
  const std::vector<Planes>& image_spectra = ImageSpectra(entry, g);
  const TemplateStats stats = Stats(templ.image);
  const Planes& templ_spectra = context.templates.Get(templ, stats, g);

  const cv::Size grid(image.cols - tsize.width + 1, image.rows - tsize.height + 1);
  const TileLayout all = Layout(g, image.size());
  const TileLayout used = Layout(g, grid);
  context.correlation.resize(static_cast<size_t>(used.columns) * used.rows);
  cv::parallel_for_(cv::Range(0, static_cast<int>(context.correlation.size())), [&](const cv::Range& range) {
    for (int i = range.start; i < range.end; ++i) {
      const Planes& tile = image_spectra[(i / used.columns) * all.columns + i % used.columns];
      cv::Mat& correlation = context.correlation[i];
      SumOfConjugateProducts(tile, templ_spectra, correlation);
      // Only the rows holding this tile's placements are transformed back,
      // in place: no second plane of the tile's size.
      const int rows_needed = std::min(g.stride_y, grid.height - (i / used.columns) * g.stride_y);
      cv::dft(correlation, correlation, cv::DFT_INVERSE | cv::DFT_REAL_OUTPUT | cv::DFT_SCALE, rows_needed);
    }
  });

  const Normaliser normaliser(entry, tsize, stats.norm);
  // Row bands scanned in parallel; each keeps the first maximum of its band.
  constexpr int kBands = 8;
  std::array<MatchScore, kBands> band_best;
  band_best.fill({-FLT_MAX, {0, 0}});
  cv::parallel_for_(cv::Range(0, kBands), [&](const cv::Range& range) {
    for (int band = range.start; band < range.end; ++band) {
      MatchScore best{-FLT_MAX, {0, 0}};
      for (int y = grid.height * band / kBands; y < grid.height * (band + 1) / kBands; ++y) {
        const int ty = y / g.stride_y, ly = y - ty * g.stride_y;
        for (int tx = 0; tx < used.columns; ++tx) {
          const int x0 = tx * g.stride_x, x1 = std::min(grid.width, x0 + g.stride_x);
          normaliser.ScanRow(y, x0, x1, context.correlation[ty * used.columns + tx].ptr<float>(ly), best);
        }
      }
      band_best[band] = best;
    }
  });
  MatchScore best = band_best[0];
  for (const MatchScore& band : band_best) {
    if (Better(band, best)) best = band;
  }
  return best;
}

MatchScore FastMatch(const cv::Mat& image, const CachedTemplate& templ) {
  const bool usable = image.type() == CV_8UC3 && templ.image.type() == CV_8UC3 &&
                      templ.image.cols <= image.cols && templ.image.rows <= image.rows &&
                      !templ.image.empty();
  if (!usable || image.total() < kCachedAreaPixels) return MatchDirect(image, templ.image);
  if (IsFlatTemplate(templ.image)) return {1.0f, {0, 0}};
  return SpectralMatch(image, templ);
}
