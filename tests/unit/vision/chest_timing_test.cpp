/*
 * Checks the arithmetic used to time a tap on a sweeping cursor, from the wave model and the
 * device clock text to the fitted period, the wait and the positions read off a capture. Most
 * tests walk a table of inputs with results worked out by hand, while the fit is checked against
 * samples generated from a known wave. The tests don't depend on one another. The only
 * process-wide state touched is the numeric locale, which a scope guard puts back.
 */
#include "vision/chest_timing.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "tests/kit/log_capture.h"
#include "tests/kit/synthetic_screen.h"
#include "tests/unit/vision/template_folder.h"

using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::tests;

namespace {
struct WaveCase {
  double t, p, c, value;
};

// The phase c shifts the wave to the right, and times before it must wrap upwards: t = 0.2 with c
// = 0.3 is -0.1, which floor modulo 2 turns into 1.9, near the end of the fall, so the value is
// 0.1. A remainder that kept the sign would leave the 0..2 range.
TEST(TriangularWave, RisesThenFallsWithFloorModulo) {
  for (const WaveCase w :
       {WaveCase{0, 2, 0, 0}, WaveCase{0.5, 2, 0, 0.5}, WaveCase{1, 2, 0, 1}, WaveCase{1.5, 2, 0, 0.5},
        WaveCase{2, 2, 0, 0}, WaveCase{-0.5, 2, 0, 0.5}, WaveCase{0.3, 2, 0.3, 0}, WaveCase{0.2, 2, 0.3, 0.1},
        WaveCase{2.5, 2, 0.3, 0.2}, WaveCase{1.9, 2, 0.3, 0.4}}) {
    EXPECT_NEAR(triangularWave(w.t, w.p, w.c), w.value, 1e-12) << w.t << " " << w.p << " " << w.c;
  }
  EXPECT_EQ(triangularWave(std::vector<double>{0, 0.5, 1}, 2, 0), (std::vector<double>{0, 0.5, 1}));
}

struct PeakCase {
  std::vector<double> values;
  std::vector<int> peaks;
};

// LC_NUMERIC of the whole process set to the first comma-decimal locale the
// machine has, as a Qt application does from the user's environment.
class CommaDecimalLocale {
 public:
  // The name is copied into a string because a later setlocale call may overwrite the buffer
  // behind the returned pointer.
  CommaDecimalLocale() : old_(std::setlocale(LC_NUMERIC, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"}) {
      // setlocale returns null for a locale that isn't installed, and the decimal point is then
      // not looked at. Checking the point itself guards against a locale that loads but doesn't
      // use a comma.
      if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point == std::string(",")) {
        name_ = name;
        return;
      }
    }
    // A candidate may have been set and then rejected for its decimal point, so the old locale is
    // put back here; name_ stays empty and active() reports false.
    std::setlocale(LC_NUMERIC, old_.c_str());
  }
  ~CommaDecimalLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return !name_.empty(); }

 private:
  std::string old_;
  std::string name_;
};

struct ClockCase {
  const char* text;
  std::optional<double> seconds;
};

// Expected values are compared exactly, so the parser has to land on the same double as the
// literal. In the comma row the number ends at the comma, giving whole seconds under either
// locale.
constexpr ClockCase kClockCases[] = {
    {"1700000000.123456789\n", 1700000000.123456789},
    {"  1700000000.5\r\n", 1700000000.5},
    {"1700000000,5\n", 1700000000.0},
    {"1700000000.%N\n", 1700000000.0},  // a date without nanoseconds
    {"", std::nullopt},
    {" \n", std::nullopt},
    {"date: bad format\n", std::nullopt},
    {"inf\n", std::nullopt},
    {"nan\n", std::nullopt},
};

void ExpectClockCases() {
  for (const ClockCase& c : kClockCases) EXPECT_EQ(ParseDeviceClock(c.text), c.seconds) << c.text;
}

TEST(ParseDeviceClock, ReadsDatesSecondsWithTheirFraction) { ExpectClockCases(); }

TEST(ParseDeviceClock, KeepsTheFractionUnderACommaDecimalLocale) {
  CommaDecimalLocale comma;
  ASSERT_TRUE(comma.active())
      << "no comma-decimal locale on this machine: scripts/setup.sh generates de_DE.UTF-8";
  ExpectClockCases();
}

TEST(FindPeaks, FlatTopsOnceAtTheLowerMiddleAndNeverAtTheEnds) {
  for (const PeakCase& c :
       {PeakCase{{0, 1, 0}, {1}}, PeakCase{{0, 1, 1, 0}, {1}}, PeakCase{{0, 1, 1, 1, 0}, {2}},
        PeakCase{{0, 2, 2, 2, 2, 0}, {2}}, PeakCase{{3, 1, 2}, {}}, PeakCase{{0, 1, 1}, {}},
        PeakCase{{0, 1, 1, 2, 0}, {3}}, PeakCase{{0, 2, 1, 3, 1, 2, 2, 0}, {1, 3, 5}}, PeakCase{{}, {}},
        PeakCase{{5}, {}}}) {
    EXPECT_EQ(FindPeaks(c.values), c.peaks) << testing::PrintToString(c.values);
  }
}

// Samples of a sweep at irregular intervals, as a capture loop takes them.
void Sample(double p, double c, double span, double noise, std::vector<double>& times,
            std::vector<double>& positions) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> step(0.2, 0.3);
  std::normal_distribution<double> error(0, noise);
  for (double t = 0; t < span; t += step(random)) {
    times.push_back(t);
    // Noise near a turn would push a sample outside 0..1, the range of the wave itself, so it is
    // clamped.
    positions.push_back(std::clamp(triangularWave(t, p, c) + error(random), 0.0, 1.0));
  }
}

TEST(CalculSpd, RecoversPeriodAndPhaseFromNoisySamples) {
  std::vector<double> times, positions;
  // Eight seconds cover more than four periods, with roughly six to nine samples in each.
  Sample(1.8, 0.3, 8.0, 0.01, times, positions);
  LogCapture log;
  const auto fit = calculSpd(times, positions);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->p, 1.8, 0.02);
  // The waves are compared instead of the phases, since phases a whole period apart describe the
  // same sweep.
  for (double t : times)
    EXPECT_NEAR(triangularWave(t, fit->p, fit->c), triangularWave(t, 1.8, 0.3), 0.05) << t;
  EXPECT_GE(fit->c, 0);
  const auto lines = log.Messages();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], fmt::format("周期 p = {:.4f}", fit->p));
  EXPECT_EQ(lines[1], fmt::format("初始偏移 c = {:.4f}", fit->c));
}

TEST(CalculSpd, StartsFromOneSecondWithFewerThanTwoPeaks) {
  std::vector<double> times, positions;
  Sample(1.1, 0.0, 1.0, 0.0, times, positions);
  // Confirms that the samples really leave the fit without two peaks to measure a period from; one
  // second of a 1.1 s wave holds just the turn at 0.55 s.
  ASSERT_LT(FindPeaks(positions).size(), 2u);
  const auto fit = calculSpd(times, positions);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->p, 1.1, 0.05);
}

TEST(CalculSpd, TooFewSamplesGiveNoFit) {
  EXPECT_EQ(calculSpd({0.5}, {0.2}), std::nullopt);
  EXPECT_EQ(calculSpd({0.5, 0.7}, {0.2}), std::nullopt);
}

struct WaitCase {
  int x, target;
  bool moving_right;
  double speed, wait;
};

// The wait covers the way to the next edge and back to the target, even if the target lies ahead.
// From 200 moving right to 600 that is 700 + 300 = 1000 px, or 1.0 s at 1000 px/s; moving left it
// is 200 + 600 = 800 px, or 0.8 s.
TEST(CursorWait, AimsAtThePassAfterTheNextTurn) {
  for (const WaitCase w : {WaitCase{200, 600, true, 1000, 1.0}, WaitCase{200, 600, false, 1000, 0.8},
                           WaitCase{800, 100, true, 500, 1.8}, WaitCase{0, 0, false, 1000, 0.0}}) {
    EXPECT_NEAR(CursorWait(w.x, w.target, w.moving_right, w.speed), w.wait, 1e-12);
  }
  // Period 1.8 s: the cursor crosses 900 px in 0.9 s.
  EXPECT_NEAR(2 / 1.8 * 900, 1000, 1e-9);
}

// A capture whose lock bar (x 30..879, y 62..114) is bright on the given screen columns.
cv::Mat BarWith(const std::vector<std::pair<int, int>>& bright_screen_columns) {
  cv::Mat capture(200, 900, CV_8UC3, cv::Scalar::all(50));
  for (const auto& [first, last] : bright_screen_columns) {
    // Both columns are inclusive, hence the + 1.
    capture(cv::Rect(first, 62, last - first + 1, 53)).setTo(cv::Scalar::all(250));
  }
  return capture;
}

struct BarCase {
  std::string name;
  std::vector<std::pair<int, int>> bright;  // screen columns
  std::optional<int> middle;
};

// Middles are computed in bar columns and moved back by 30. The run 870..899 is cut at the bar's
// last column, 879, so it becomes 840..849 and gives 844 + 30 = 874. A single bright column has
// last - first = 0 and doesn't count as a run.
TEST(FindWidestRectMid, WidestRunLeftmostOnTies) {
  for (const BarCase& c : {
           // Runs of widths 5, 9 and 9 (last - first): the first 9 wins.
           BarCase{"first_of_equal_widths", {{130, 135}, {330, 339}, {530, 539}}, (300 + 309) / 2 + 30},
           BarCase{"run_touching_the_right_end", {{870, 899}}, (840 + 849) / 2 + 30},
           BarCase{"wider_later_run", {{100, 102}, {600, 700}}, (570 + 670) / 2 + 30},
           BarCase{"single_bright_columns_only", {{100, 100}, {300, 300}}, std::nullopt},
           BarCase{"uniform_bar", {}, std::nullopt},
       }) {
    EXPECT_EQ(findWidestRectMid(BarWith(c.bright)), c.middle) << c.name;
  }
  EXPECT_EQ(findWidestRectMid(cv::Mat()), std::nullopt);
}

TEST(GetCursorCoordinates, CentreOfTheBestMatchAboveTheThreshold) {
  TemplateFolder folder;
  const cv::Mat cursor = SyntheticScreen({20, 40}, 3);
  folder.Write("cursor", cursor);
  cv::Mat capture(300, 900, CV_8UC3, cv::Scalar::all(60));
  EXPECT_EQ(getCursorCoordinates(capture), std::nullopt);
  cursor.copyTo(capture(cv::Rect(391, 150, 20, 40)));
  // The result is the horizontal centre only: left edge 391 plus half of the 20 px width.
  EXPECT_EQ(getCursorCoordinates(capture), 401);
  EXPECT_EQ(getCursorCoordinates(capture, 1.0), std::nullopt) << "strictly above the threshold";
}

TEST(GetCursorCoordinates, MissingTemplateFailsWithItsText) {
  TemplateFolder folder;
  try {
    getCursorCoordinates(cv::Mat(300, 900, CV_8UC3, cv::Scalar::all(60)));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "无法加载模板图片！");
  }
}
}  // namespace
