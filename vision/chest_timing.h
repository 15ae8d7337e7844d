#pragma once
// The chest lock's sweeping cursor: a triangular-wave model fitted to samples
// taken on the device's clock, and the two image measurements the timed tap needs.
#include <opencv2/core.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnell::vision {

// Seconds of the device clock as "date +%s.%N" prints them, white space
// around allowed; the point is a point whatever the process's locale. Absent
// for text that does not start with a finite number.
std::optional<double> ParseDeviceClock(std::string_view text);

// Position in [0, 1] at time t of a sweep with period p and phase c:
// 0 -> 1 in the first half period, back to 0 in the second.
double triangularWave(double t, double p, double c);
std::vector<double> triangularWave(const std::vector<double>& t, double p, double c);

// Indices strictly above both neighbours; a flat top counts once, at its
// (lower) middle sample; the first and last samples are never peaks.
std::vector<int> FindPeaks(const std::vector<double>& values);

struct SweepFit {
  double p = 0;  // period, seconds
  double c = 0;  // phase, seconds
};

// Bounded least-squares fit (p, c >= 0) of triangularWave to the samples,
// started from the mean peak spacing (1.0 s with fewer than two peaks).
// Absent when the solver fails or the samples are too few.
std::optional<SweepFit> calculSpd(const std::vector<double>& times, const std::vector<double>& positions);

// Seconds until the cursor, at x and moving at `speed` px/s, next reaches
// `target` after turning at an edge: to the right edge and back when moving
// right ((900 - x) + (900 - target)), else to the left edge and back (x + target).
double CursorWait(int x, int target, bool moving_right, double speed);

// Screen x of the middle of the widest run of bright columns (mean grey above
// the band's average) in the lock bar (x 30..879, y 62..114). Absent when no
// run spans at least two columns or the capture is smaller than the band.
std::optional<int> findWidestRectMid(const cv::Mat& capture);

// x of the centre of the best "cursor" match when its score is above the
// threshold, else absent. Throws std::runtime_error("无法加载模板图片！") when
// the template cannot be loaded.
std::optional<int> getCursorCoordinates(const cv::Mat& capture, double threshold = 0.8);

}  // namespace tarnell::vision
