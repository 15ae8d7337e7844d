#include "vision/fast_match.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <vector>

#include "vision/frame_content.h"
#include "vision/spectrum_plans.h"
#include "vision/spectrum_sum.h"
#include "vision/task_pool.h"

namespace tarnell::vision {

namespace {
// Below this many pixels matchTemplate itself is cheap enough; above, the
// transforms win by four to ten times, window-sized images included.
constexpr int kSpectralAreaPixels = 200 * 200;
// Row bands of a frame's row transforms, run in parallel.
constexpr int kBands = 8;
// Row bands scanned in parallel, each keeping the first maximum of its band
// (each band first sums the template's height of rows).
constexpr int kScanBands = 8;
// Placements whose marks a scan tests at once (as one 64-bit word).
constexpr int kOpenBlock = 8;
// Rows of a frame transformed along them at a time, before they are laid
// out chunk by chunk.
constexpr int kBlockRows = 16;

using Spectra = std::array<SpectrumBuffer, 3>;
// A template's channels transformed along its rows.
using TemplateRows = std::array<SpectrumBuffer, 3>;

// Sub-ranges of [0, n) for `parts` parallel tasks.
cv::Range Part(int n, int part, int parts) { return {n * part / parts, n * (part + 1) / parts}; }

// Rows `rows` of channel `c` of `image` less `mean` into the first real rows
// of `buffer` (zero to the buffer's width).
void PlaceChannel(const cv::Mat& image, int c, double mean, int width, cv::Range rows,
                  SpectrumBuffer& buffer) {
  const float offset = static_cast<float>(mean);
  for (int y = rows.start; y < rows.end; ++y) {
    const uchar* source = image.ptr<uchar>(y) + c;
    float* row = buffer.Row(y - rows.start);
    for (int x = 0; x < image.cols; ++x) row[x] = static_cast<float>(source[3 * x]) - offset;
    std::fill(row + image.cols, row + width, 0.0f);
  }
}

// Rows [0, n) of a row by row buffer into a chunked spectrum from row `y` on.
void ScatterRows(const SpectrumPlans& plans, const SpectrumBuffer& block, int n, int y,
                 SpectrumBuffer& chunked) {
  constexpr int kRow = 2 * SpectrumPlans::kChunkColumns;
  for (int chunk = 0; chunk < plans.chunks(); ++chunk) {
    const cv::Range columns = plans.ChunkColumns(chunk);
    float* to = plans.Chunk(chunked, chunk) + static_cast<std::ptrdiff_t>(y) * kRow;
    for (int i = 0; i < n; ++i, to += kRow)
      std::copy_n(block.Row(i) + 2 * columns.start, 2 * columns.size(), to);
  }
}

// An image's spectra (compared by content, never by address): an
// identification pass checks many templates on one frame.
struct FrameEntry {
  // The caller's image itself, not a copy; with the hash of its content when
  // the spectra were made, so that a caller drawing into it later makes a miss.
  cv::Mat image;
  std::uint64_t hash = 0;
  bool ready = false;      // false while (or after failing) being made
  std::uint64_t fill = 0;  // which making of spectra this entry holds
  std::shared_ptr<const SpectrumPlans> plans;
  Spectra spectra;
};

// The scan's per-placement terms of one frame entry's fill and one template
// size (about 4.5 MB for a whole frame, as floats: their rounding is far
// below the correlation's): kept for one frame only.
struct WindowTermsCache {
  enum class Use {
    Kept,  // the terms are kept: read them
    Keep,  // make them and keep them
    Make,  // make them only
  };

  std::uint64_t fill = 0;
  cv::Size templ;
  bool made = false;
  // Storing megabytes of terms costs a check that has no use for them; a
  // size checked twice in a row (on any frame) is likely to come again.
  cv::Size last_checked;
  std::unique_ptr<float[]> terms;  // never shrinks: the sizes of a pass vary
  size_t capacity = 0;

  Use Find(const FrameEntry& frame, cv::Size size, cv::Size grid) {
    const bool again = size == last_checked;
    last_checked = size;
    if (made && fill == frame.fill && templ == size) return Use::Kept;
    if (!again) return Use::Make;
    made = false;
    fill = frame.fill;
    templ = size;
    const size_t n = static_cast<size_t>(grid.area());
    if (capacity < n) {
      terms.reset();  // first, so that the old and the new never coexist
      terms.reset(new float[n]);
      capacity = n;
    }
    return Use::Keep;
  }
};

// Buffers reused from check to check, so that a pass does not allocate and
// fault in fresh memory for every template. Worker-thread local.
struct MatchContext {
  // Most recent first. Two: a pass alternates between the frame and its
  // copy masked by a region list whose window is the whole screen.
  std::list<FrameEntry> frames;
  TemplateRows templ_rows;
  SpectrumBuffer correlation;
  WindowTermsCache window_terms;
  std::uint64_t fills = 0;
};

MatchContext& Context() {
  thread_local MatchContext context;
  return context;
}

// A buffer of this many rows and this stride, kept when it already has them.
void Fit(int rows, int stride, SpectrumBuffer& buffer) {
  if (buffer.rows() != rows || buffer.stride() != stride) buffer = SpectrumBuffer(rows, stride);
}

constexpr size_t kCachedFrames = 2;

// Sides with small prime factors only, at least the image's: the zero
// padding never reaches a valid placement, and odd window sizes (a prime
// side transforms many times slower) share a few plans.
cv::Size TransformSize(cv::Size image) {
  return {cv::getOptimalDFTSize(image.width), cv::getOptimalDFTSize(image.height)};
}

// cv::mean of an 8UC3 image (its exact integer sums times the reciprocal of
// the pixel count), the rows summed on several cores.
cv::Scalar ChannelMeans(const cv::Mat& image) {
  std::array<std::array<std::int64_t, 3>, kBands> sums{};
  RunTasks(kBands, [&](int band) {
    const cv::Range rows = Part(image.rows, band, kBands);
    for (int y = rows.start; y < rows.end; ++y) {
      const uchar* p = image.ptr<uchar>(y);
      std::int32_t s0 = 0, s1 = 0, s2 = 0;  // at most 900 * 255 a row
      for (int x = 0; x < image.cols; ++x, p += 3) {
        s0 += p[0];
        s1 += p[1];
        s2 += p[2];
      }
      sums[band][0] += s0;
      sums[band][1] += s1;
      sums[band][2] += s2;
    }
  });
  const double scale = 1. / (static_cast<double>(image.rows) * image.cols);
  cv::Scalar mean;
  for (int c = 0; c < 3; ++c) {
    std::int64_t sum = 0;
    for (const auto& band : sums) sum += band[c];
    mean[c] = static_cast<double>(sum) * scale;
  }
  return mean;
}

const FrameEntry& Frame(MatchContext& context, const cv::Mat& image,
                        std::optional<std::uint64_t> known_hash) {
  std::list<FrameEntry>& frames = context.frames;
  const std::uint64_t hash = known_hash ? *known_hash : ContentHash(image);
  for (auto it = frames.begin(); it != frames.end(); ++it) {
    if (it->ready && it->hash == hash && SameContent(it->image, image)) {
      frames.splice(frames.begin(), frames, it);
      return frames.front();
    }
  }
  // The oldest entry's buffers are taken over: entries never outnumber the limit.
  if (frames.size() < kCachedFrames)
    frames.emplace_front();
  else
    frames.splice(frames.begin(), frames, std::prev(frames.end()));
  FrameEntry* entry = &frames.front();
  entry->ready = false;
  entry->fill = ++context.fills;
  const auto plans = SpectrumPlans::For(TransformSize(image.size()));
  entry->image = image;
  entry->hash = hash;
  entry->plans = plans;
  const int height = plans->size().height, chunks = plans->chunks();
  for (SpectrumBuffer& buffer : entry->spectra) Fit(chunks * height, SpectrumPlans::kChunkColumns, buffer);
  // Less each channel's mean: the transforms then carry no large constant
  // part, which keeps their rounding small.
  const cv::Scalar mean = ChannelMeans(image);
  // Rows in bands, a block of rows at a time laid out chunk by chunk, then
  // the chunks' columns: the frame's transforms use every core.
  RunTasks(3 * kBands, [&](int task) {
    const int c = task / kBands;
    const cv::Range rows = Part(height, task % kBands, kBands);
    thread_local SpectrumBuffer block;
    Fit(kBlockRows, plans->stride(), block);
    for (int y = rows.start; y < rows.end; y += kBlockRows) {
      const int n = std::min(kBlockRows, rows.end - y);
      const int placed = std::clamp(image.rows - y, 0, n);
      PlaceChannel(image, c, mean[c], plans->size().width, {y, y + placed}, block);
      std::fill(block.Row(placed), block.Row(n), 0.0f);
      plans->ForwardRows(block, {0, placed});
      ScatterRows(*plans, block, n, y, entry->spectra[c]);
    }
  });
  RunTasks(3 * chunks, [&](int task) {
    const int chunk = task % chunks;
    plans->ForwardChunk(plans->Chunk(entry->spectra[task / chunks], chunk), chunk);
  });
  entry->ready = true;
  return *entry;
}

struct TemplateStats {
  cv::Scalar mean;
  double norm = 0;  // as matchTemplate computes it
};

TemplateStats Stats(const cv::Mat& templ) {
  cv::Scalar mean, sdv;
  cv::meanStdDev(templ, mean, sdv);
  const double inv_area = 1. / (static_cast<double>(templ.rows) * templ.cols);
  double norm = sdv[0] * sdv[0] + sdv[1] * sdv[1] + sdv[2] * sdv[2] + sdv[3] * sdv[3];
  norm = std::sqrt(norm);
  norm /= std::sqrt(inv_area);
  return {mean, norm};
}

// matchTemplate's normalisation, step for step, so that only the rounding of
// the correlation (float transforms) and of each window's variance term (kept
// as a float) can differ from the direct computation.
// Window sums are exact integers: running column sums over a band's rows,
// then running sums along each row. Each placement's denominator term depends
// on the frame and the template's size only, so the checks of a pass that
// share a size share the terms.
class Normaliser {
 public:
  Normaliser(const FrameEntry& frame, cv::Size templ, double norm)
      : frame_(frame),
        templ_(templ),
        grid_(frame.image.cols - templ.width + 1, frame.image.rows - templ.height + 1),
        norm_(norm),
        inv_area_(1. / (static_cast<double>(templ.height) * templ.width)) {}

  cv::Size grid() const { return grid_; }

  // First best placement of grid rows [y0, y1); `correlation` holds row y's
  // correlation in its real row y. `terms` (grid row by grid row) holds each
  // placement's term when `made`, else gets them unless null.
  MatchScore ScanBand(int y0, int y1, const SpectrumBuffer& correlation, float* terms, bool made) const {
    std::vector<std::uint8_t> open((grid_.width + kOpenBlock - 1) / kOpenBlock * kOpenBlock, 0);
    MatchScore best{-FLT_MAX, {0, 0}};
    const auto row_terms = [&](int y) { return terms + static_cast<std::ptrdiff_t>(y) * grid_.width; };
    if (made) {
      for (int y = y0; y < y1; ++y) ScanRow(y, row_terms(y), correlation.Row(y), open.data(), best);
      return best;
    }
    Band band(frame_.image.cols, grid_.width);
    for (int y = y0; y < y0 + templ_.height; ++y) AddRow(y, band);
    // A row's terms are made and scanned in a buffer that stays in cache,
    // then copied whole: stores scattered over megabytes wait on memory.
    std::vector<float> row(grid_.width);
    for (int y = y0; y < y1; ++y) {
      if (y > y0) SlideRows(y + templ_.height - 1, y - 1, band);
      WindowTerms(band, row.data());
      ScanRow(y, row.data(), correlation.Row(y), open.data(), best);
      if (terms) std::memcpy(row_terms(y), row.data(), row.size() * sizeof(float));
    }
    return best;
  }

 private:
  // Column sums over the template's height (per channel of the pixels and of
  // their squares, at most 1600 * 255^2), and per placement of the current
  // row its window's sums.
  struct Band {
    Band(int width, int grid_width)
        : sum(3 * static_cast<size_t>(width)),
          squares(3 * static_cast<size_t>(width)),
          window{std::vector<std::int32_t>(grid_width), std::vector<std::int32_t>(grid_width),
                 std::vector<std::int32_t>(grid_width)},
          column_squares(width),
          wnd_sum2(grid_width),
          terms(grid_width) {}
    std::vector<std::int32_t> sum, squares;           // interleaved like the pixels
    std::array<std::vector<std::int32_t>, 3> window;  // per channel, per placement
    std::vector<std::int32_t> column_squares;         // over the three channels
    std::vector<double> wnd_sum2, terms;
  };

  void AddRow(int y, Band& band) const { SlideRows(y, -1, band); }

  // Adds pixel row `in_row` and takes pixel row `out_row` (if not -1) off.
  // The squares are made anew for each row that enters or leaves a band
  // rather than kept for the frame (6 MB a frame); channel by channel, so
  // that the loop vectorises.
  void SlideRows(int in_row, int out_row, Band& band) const {
    const int n = 3 * frame_.image.cols;
    const uchar* in = frame_.image.ptr<uchar>(in_row);
    std::int32_t* sum = band.sum.data();
    std::int32_t* squares = band.squares.data();
    if (out_row < 0) {
      for (int i = 0; i < n; ++i) {
        sum[i] += in[i];
        squares[i] += in[i] * in[i];
      }
      return;
    }
    const uchar* out = frame_.image.ptr<uchar>(out_row);
    for (int i = 0; i < n; ++i) {
      sum[i] += in[i] - out[i];
      squares[i] += in[i] * in[i] - out[i] * out[i];
    }
  }

  // Slides the window along the row. Each placement's term is matchTemplate's
  // wndSum2 - wndMean2, or 0 where it takes the window as flat (its
  // denominator 0). The exact integer sums first, then the arithmetic in a
  // loop that vectorises.
  void WindowTerms(Band& band, float* terms) const {
    const int w = templ_.width;
    const std::int32_t* s = band.sum.data();
    const std::int32_t* sq = band.squares.data();
    // At most 1600 * 3 * 255^2, below 2^31.
    std::int32_t* column_squares = band.column_squares.data();
    for (int x = 0; x < frame_.image.cols; ++x) column_squares[x] = sq[3 * x] + sq[3 * x + 1] + sq[3 * x + 2];
    // Channel window sums stay below 2^31 (at most 1600 * 900 * 255).
    std::int32_t t0 = 0, t1 = 0, t2 = 0;
    std::int64_t q = 0;
    for (int x = 0; x < w - 1; ++x) {
      t0 += s[3 * x];
      t1 += s[3 * x + 1];
      t2 += s[3 * x + 2];
      q += column_squares[x];
    }
    std::int32_t* w0 = band.window[0].data();
    std::int32_t* w1 = band.window[1].data();
    std::int32_t* w2 = band.window[2].data();
    for (int x = 0; x < grid_.width; ++x) {
      const int in = x + w - 1;
      t0 += s[3 * in];
      t1 += s[3 * in + 1];
      t2 += s[3 * in + 2];
      q += column_squares[in];
      w0[x] = t0;
      w1[x] = t1;
      w2[x] = t2;
      band.wnd_sum2[x] = static_cast<double>(q);
      t0 -= s[3 * x];
      t1 -= s[3 * x + 1];
      t2 -= s[3 * x + 2];
      q -= column_squares[x];
    }
    const double* wnd_sum2 = band.wnd_sum2.data();
    for (int x = 0; x < grid_.width; ++x) {
      const double m0 = w0[x], m1 = w1[x], m2 = w2[x];
      const double diff2 = std::max(wnd_sum2[x] - (m0 * m0 + m1 * m1 + m2 * m2) * inv_area_, 0.0);
      const double flat_below = std::min(0.5, 10 * FLT_EPSILON * wnd_sum2[x]);
      band.terms[x] = diff2 > flat_below ? diff2 : 0.0;
    }
    // Apart, so that both loops vectorise.
    for (int x = 0; x < grid_.width; ++x) terms[x] = static_cast<float>(band.terms[x]);
  }

  // Placements that provably cannot beat `best` skip the division. A first
  // pass, which vectorises, marks those the bound at the row's start leaves
  // open (zero past the grid's width); as the best only rises, the others
  // stay closed. A flat window's term 0 may open it, but it scores 0.
  void ScanRow(int y, const float* terms, const float* corr, std::uint8_t* open, MatchScore& best) const {
    double bound = Bound(best);
    if (bound >= 0) {
      for (int x = 0; x < grid_.width; ++x) {
        const double num = corr[x];
        open[x] = (num > 0) & (num * num >= bound * terms[x]);
      }
    } else {
      std::fill_n(open, grid_.width, 1);
    }
    for (int block = 0; block < grid_.width; block += kOpenBlock) {
      std::uint64_t any;
      std::memcpy(&any, open + block, sizeof any);
      if (!any) continue;
      for (int x = block; x < std::min(block + kOpenBlock, grid_.width); ++x) {
        if (!open[x]) continue;
        const double num = corr[x];
        if (bound >= 0 && (num <= 0 || num * num < bound * terms[x])) continue;
        const float score = Score(num, terms[x]);
        if (score > best.score) {
          best = {score, {x, y}};
          bound = Bound(best);
        }
      }
    }
  }

  // A placement whose num^2 is below this times its term certainly scores
  // lower than a positive best; -1 while the best is not positive.
  double Bound(const MatchScore& best) const {
    const double reach = best.score * (1 - 1e-6);
    return best.score > 0 ? reach * reach * norm_ * norm_ : -1;
  }

  float Score(double num, double term) const {
    const double t = term == 0 ? 0 : std::sqrt(term) * norm_;
    if (std::fabs(num) < t) return static_cast<float>(num / t);
    if (std::fabs(num) < t * 1.125) return num > 0 ? 1.0f : -1.0f;
    return 0.0f;
  }

  const FrameEntry& frame_;
  cv::Size templ_;
  cv::Size grid_;
  double norm_;
  double inv_area_;
};

// Above this many rows a template's row spectra are not kept for the next.
constexpr int kKeptTemplateRows = 256;

// The template's channels transformed along its own rows: below them it is
// zero, and so are its row spectra.
void TemplateRowSpectra(const cv::Mat& templ, const cv::Scalar& mean, const SpectrumPlans& plans,
                        TemplateRows& rows) {
  for (SpectrumBuffer& buffer : rows) {
    if (buffer.rows() < templ.rows || buffer.stride() != plans.stride() ||
        (buffer.rows() > kKeptTemplateRows && buffer.rows() > templ.rows)) {
      buffer = SpectrumBuffer(templ.rows, plans.stride());
    }
  }
  RunTasks(3, [&](int c) {
    PlaceChannel(templ, c, mean[c], plans.size().width, {0, templ.rows}, rows[c]);
    plans.ForwardRows(rows[c], {0, templ.rows});
  });
}

// The correlation's spectrum in one chunk of columns, transformed back along
// them, into rows [0, `rows`) of `correlation`: each template channel's
// columns finish their transform in a buffer of the chunk's own and are
// multiplied into the chunk's sum at once, while in cache.
void CorrelateChunk(const FrameEntry& frame, const TemplateRows& templ, int templ_rows, float scale,
                    int chunk, int rows, SpectrumBuffer& correlation) {
  const SpectrumPlans& plans = *frame.plans;
  const int height = plans.size().height;
  thread_local SpectrumBuffer columns, sum, copies;
  Fit(height, SpectrumPlans::kChunkColumns, columns);
  Fit(height, SpectrumPlans::kChunkColumns, sum);
  const cv::Range range = plans.ChunkColumns(chunk);
  const bool first_rows = templ_rows <= plans.first_rows();
  if (first_rows) Fit(height, SpectrumPlans::kChunkColumns, copies);
  for (int c = 0; c < 3; ++c) {
    if (first_rows) {
      plans.ForwardChunkOfFirstRows(templ[c].Row(0) + 2 * range.start,
                                    2 * static_cast<std::ptrdiff_t>(templ[c].stride()), templ_rows, chunk,
                                    copies.data(), columns.data());
    } else {
      for (int y = 0; y < templ_rows; ++y) {
        const float* from = templ[c].Row(y) + 2 * range.start;
        std::copy(from, from + 2 * range.size(), columns.Row(y));
      }
      std::fill(columns.Row(templ_rows), columns.Row(height), 0.0f);
      plans.ForwardChunk(columns.data(), chunk);
    }
    AddConjugateProduct(plans.Chunk(frame.spectra[c], chunk), columns.data(), height, range.size(), c == 0,
                        c == 2 ? scale : 1.0f, sum.data());
  }
  plans.InverseChunk(sum.data(), chunk);
  for (int y = 0; y < rows; ++y)
    std::copy_n(sum.Row(y), 2 * range.size(), correlation.Row(y) + 2 * range.start);
}
}  // namespace

MatchScore SpectralMatch(const cv::Mat& image, const CachedTemplate& templ,
                         std::optional<std::uint64_t> image_hash) {
  MatchContext& context = Context();
  const FrameEntry& frame = Frame(context, image, image_hash);
  const SpectrumPlans& plans = *frame.plans;
  const TemplateStats stats = Stats(templ.image);
  TemplateRowSpectra(templ.image, stats.mean, plans, context.templ_rows);
  SpectrumBuffer& correlation = context.correlation;
  Fit(plans.size().height, plans.stride(), correlation);
  const cv::Size transform = plans.size();
  // The inverse transform is unscaled.
  const float scale = 1.0f / (static_cast<float>(transform.height) * static_cast<float>(transform.width));
  // Only the rows holding placements are transformed back.
  const Normaliser normaliser(frame, templ.image.size(), stats.norm);
  RunTasks(plans.chunks(), [&](int chunk) {
    CorrelateChunk(frame, context.templ_rows, templ.image.rows, scale, chunk, normaliser.grid().height,
                   correlation);
  });

  WindowTermsCache& terms = context.window_terms;
  const WindowTermsCache::Use use = terms.Find(frame, templ.image.size(), normaliser.grid());
  float* const kept = use == WindowTermsCache::Use::Make ? nullptr : terms.terms.get();
  std::array<MatchScore, kScanBands> band_best;
  RunTasks(kScanBands, [&](int band) {
    const cv::Range rows = Part(normaliser.grid().height, band, kScanBands);
    plans.InverseRows(correlation, rows);
    band_best[band] = rows.empty() ? MatchScore{-FLT_MAX, {0, 0}}
                                   : normaliser.ScanBand(rows.start, rows.end, correlation, kept,
                                                         use == WindowTermsCache::Use::Kept);
  });
  if (use == WindowTermsCache::Use::Keep) terms.made = true;
  MatchScore best = band_best[0];
  for (const MatchScore& band : band_best) {
    if (Better(band, best)) best = band;
  }
  return best;
}

MatchScore FastMatch(const cv::Mat& image, const CachedTemplate& templ,
                     std::optional<std::uint64_t> image_hash) {
  const bool usable = image.type() == CV_8UC3 && templ.image.type() == CV_8UC3 &&
                      templ.image.cols <= image.cols && templ.image.rows <= image.rows &&
                      !templ.image.empty();
  if (!usable || image.total() < kSpectralAreaPixels) return MatchDirect(image, templ.image);
  if (IsFlatTemplate(templ.image)) return {1.0f, {0, 0}};
  return SpectralMatch(image, templ, image_hash);
}

}  // namespace tarnell::vision
