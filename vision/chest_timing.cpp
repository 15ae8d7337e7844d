/*
 * Works out when a cursor that sweeps back and forth will reach a target, from timed positions and
 * screen captures. Device clock text becomes seconds, getCursorCoordinates finds the cursor, and
 * calculSpd fits a triangular wave to the collected samples. findWidestRectMid picks the target
 * and CursorWait turns both places, the direction and the speed into a delay. Fitted positions are
 * fractions of the width from 0 to 1, while the image functions and CursorWait use pixels.
 */
#include "vision/chest_timing.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "common/log.h"
#include "common/template_literal.h"
#include "vision/fast_match.h"
#include "vision/template_cache.h"

namespace tarnell::vision {
using namespace tarnell::common;

namespace {
const cv::Rect kBarBand(30, 62, 850, 53);
constexpr double kInitialPeriod = 1.0;
constexpr int kPhaseStarts = 8;

double SquaredError(const std::vector<double>& times, const std::vector<double>& positions,
                    const SweepFit& fit) {
  double sum = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    const double e = triangularWave(times[i], fit.p, fit.c) - positions[i];
    sum += e * e;
  }
  return sum;
}

// The solver works on free values; p = |q| and c = |d| keep both bounds.
class SweepResiduals final : public cv::LMSolver::Callback {
 public:
  SweepResiduals(const std::vector<double>& times, const std::vector<double>& positions)
      : times_(times), positions_(positions) {}

  bool compute(cv::InputArray param, cv::OutputArray err, cv::OutputArray jacobian) const override {
    const cv::Mat x = param.getMat();
    const double q = x.at<double>(0), d = x.at<double>(1);
    const int n = static_cast<int>(times_.size());
    err.create(n, 1, CV_64F);
    cv::Mat e = err.getMat();
    Residuals(q, d, e);
    if (!jacobian.needed()) return true;
    // Forward differences: the model has corners, and at d = 0 a central
    // difference would see no slope at all.
    jacobian.create(n, 2, CV_64F);
    cv::Mat j = jacobian.getMat();
    // The step grows with the value but not below about 1.5e-8, so it cannot become 0 and divide
    // by zero.
    const double step_q = std::sqrt(DBL_EPSILON) * std::max(1.0, std::abs(q));
    const double step_d = std::sqrt(DBL_EPSILON) * std::max(1.0, std::abs(d));
    cv::Mat shifted(n, 1, CV_64F);
    Residuals(q + step_q, d, shifted);
    j.col(0) = (shifted - e) / step_q;
    // Overwrites the buffer, which is fine because column 0 has already been computed from it.
    Residuals(q, d + step_d, shifted);
    j.col(1) = (shifted - e) / step_d;
    return true;
  }

 private:
  void Residuals(double q, double d, cv::Mat& out) const {
    for (size_t i = 0; i < times_.size(); ++i) {
      out.at<double>(static_cast<int>(i)) =
          triangularWave(times_[i], std::abs(q), std::abs(d)) - positions_[i];
    }
  }

  const std::vector<double>& times_;
  const std::vector<double>& positions_;
};
}  // namespace

std::optional<double> ParseDeviceClock(std::string_view text) {
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return std::nullopt;
  double seconds = 0;
  // Parsing stops at the first character that is not part of the number, so the shell's trailing
  // line end does no harm. "inf" and "nan" would parse, hence the finite check below.
  const std::errc error = std::from_chars(text.data() + start, text.data() + text.size(), seconds).ec;
  if (error != std::errc() || !std::isfinite(seconds)) return std::nullopt;
  return seconds;
}

// Rises from 0 at t = c to 1 at c + p/2 and falls back to 0 at c + p. fmod keeps the sign of t -
// c, so negatives are moved up one period: t = 0.5, p = 2, c = 1 gives -0.5, then 1.5, and the
// result 0.5. The period must not be 0, which gives NaN.
double triangularWave(double t, double p, double c) {
  double u = std::fmod(t - c, p);
  if (u < 0) u += p;
  return u < p / 2 ? 2 * u / p : 2 - 2 * u / p;
}

std::vector<double> triangularWave(const std::vector<double>& t, double p, double c) {
  std::vector<double> values;
  values.reserve(t.size());
  for (double ti : t) values.push_back(triangularWave(ti, p, c));
  return values;
}

// A flat top counts as one peak at its middle, rounded down: 0, 1, 1, 0 gives index 1. The first
// and last samples are never peaks, nor is a top that is still flat at the end, since no fall was
// seen.
std::vector<int> FindPeaks(const std::vector<double>& values) {
  std::vector<int> peaks;
  const int last = static_cast<int>(values.size()) - 1;
  for (int i = 1; i < last; ++i) {
    if (!(values[i - 1] < values[i])) continue;
    int ahead = i + 1;
    while (ahead < last && values[ahead] == values[i]) ++ahead;
    if (values[ahead] < values[i]) {
      peaks.push_back((i + ahead - 1) / 2);
      i = ahead;
    }
  }
  return peaks;
}

std::optional<SweepFit> calculSpd(const std::vector<double>& times, const std::vector<double>& positions) {
  if (times.size() != positions.size() || times.size() < 2) return std::nullopt;
  const std::vector<int> peaks = FindPeaks(positions);
  // The first guess is the mean gap between peaks: peaks at 1.0, 3.1 and 5.0 s give (5.0 - 1.0) /
  // 2 = 2.0 s. With fewer than two peaks the fixed guess stands.
  double p0 = kInitialPeriod;
  if (peaks.size() >= 2)
    p0 = (times[peaks.back()] - times[peaks.front()]) / static_cast<double>(peaks.size() - 1);
  // The sum of squares has a local minimum in every phase band; a single
  // start from phase 0 often settles in the wrong one, so further starts
  // spread over one period are tried and the lowest sum wins.
  const auto residuals = cv::makePtr<SweepResiduals>(times, positions);
  std::optional<SweepFit> best;
  double best_cost = std::numeric_limits<double>::infinity();
  for (int start = 0; start < kPhaseStarts; ++start) {
    // The solver overwrites this with its result, so each start needs a fresh one. With p0 = 2 the
    // phases tried are 0, 0.25, up to 1.75.
    cv::Mat param = (cv::Mat_<double>(2, 1) << p0, p0 * start / kPhaseStarts);
    try {
      cv::LMSolver::create(residuals, 200)->run(param);
    } catch (const cv::Exception& e) {
      LOG_ERROR(e.what());
      // One failed start does not spoil the others; the fit is absent only if none gives a usable
      // result.
      continue;
    }
    const SweepFit fit{std::abs(param.at<double>(0)), std::abs(param.at<double>(1))};
    if (!std::isfinite(fit.p) || !std::isfinite(fit.c)) continue;
    const double cost = SquaredError(times, positions, fit);
    // A NaN cost, as from a period of 0, fails this test and is dropped. Equal costs keep the
    // earlier start.
    if (cost < best_cost) {
      best = fit;
      best_cost = cost;
    }
  }
  if (!best) return std::nullopt;
  const SweepFit fit = *best;
  LOG_DEBUG(fmt::format("周期 p = {:.4f}", fit.p));
  LOG_DEBUG(fmt::format("初始偏移 c = {:.4f}", fit.c));
  return fit;
}

// Counts the way to the wall ahead and back to the target, even when the target lies ahead. From x
// = 100 to 600 moving right that is 800 + 300 = 1100 pixels, or 2 s at 550 pixels per second;
// moving left it is 100 + 600 = 700.
double CursorWait(int x, int target, bool moving_right, double speed) {
  constexpr double kWidth = 900.0;
  return moving_right ? ((kWidth - x) + (kWidth - target)) / speed : (x + target) / speed;
}

std::optional<int> findWidestRectMid(const cv::Mat& capture) {
  if (capture.empty() || capture.cols < kBarBand.br().x || capture.rows < kBarBand.br().y)
    return std::nullopt;
  cv::Mat grey, column_means;
  cv::cvtColor(capture(kBarBand), grey, cv::COLOR_BGR2GRAY);
  // Collapses the rows, leaving one mean brightness per column. A column counts as bright when it
  // is above the band's own average, so no fixed brightness is needed.
  cv::reduce(grey, column_means, 0, cv::REDUCE_AVG, CV_64F);
  const double* means = column_means.ptr<double>(0);
  const int columns = column_means.cols;
  const double average = std::accumulate(means, means + columns, 0.0) / columns;
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < columns; ++x) {
    if (!(means[x] > average)) continue;
    int last = x;
    while (last + 1 < columns && means[last + 1] > average) ++last;
    runs.emplace_back(x, last);
    x = last;
  }
  LOG_DEBUG(fmt::format("{}", runs));
  const std::pair<int, int>* widest = nullptr;
  for (const auto& run : runs) {
    // One less than the number of columns, so a run of a single column has width 0 and is skipped.
    // Among equal widths the leftmost wins.
    const int width = run.second - run.first;
    if (width > 0 && (!widest || width > widest->second - widest->first)) widest = &run;
  }
  if (!widest) return std::nullopt;
  // Back to capture coordinates: a run from 100 to 199 has its middle at 149, plus the band's left
  // edge 30 gives 179.
  return (widest->first + widest->second) / 2 + kBarBand.x;
}

std::optional<int> getCursorCoordinates(const cv::Mat& capture, double threshold) {
  const auto templ = LoadTemplate("cursor"_tpl);
  // Thrown before the capture is looked at, so a missing template is not mistaken for a cursor
  // that was not found.
  if (!templ) throw std::runtime_error("无法加载模板图片！");
  if (capture.type() != CV_8UC3 || capture.cols < templ->image.cols || capture.rows < templ->image.rows) {
    return std::nullopt;
  }
  const MatchScore best = FastMatch(capture, *templ);
  if (!(best.score > threshold)) return std::nullopt;
  // The match gives the left edge; half the template's width moves it to the cursor's middle.
  return best.loc.x + templ->image.cols / 2;
}

}  // namespace tarnell::vision
