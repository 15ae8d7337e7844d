// The chest lock: a cursor sweeping the bar as a triangular wave, and a tap
// judged where the cursor is when the tap lands.
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

class LockTest : public SimTest {
 protected:
  void OpenLock(double latency) {
    SimOptions options;
    options.encounter_rate = 0;
    options.chest_fear_rate = 0;
    options.input_latency = latency;
    options.start_dungeon = "mossyCellar";
    Start(options);
    WalkToAChest();
    TapOn("chestFlag");
    Tap(516, 1161);
    ASSERT_EQ(game_->ScreenName(), "chest_lock");
    ASSERT_TRUE(Find(Screen(), "chestOpening"));
  }

  // The bright zone as the chest timing measures it: columns brighter than the band's average.
  std::pair<int, int> BrightZone() {
    cv::Mat grey;
    cv::cvtColor(Screen()(cv::Rect(30, 62, 850, 53)), grey, cv::COLOR_BGR2GRAY);
    cv::Mat columns;
    cv::reduce(grey, columns, 0, cv::REDUCE_AVG, CV_64F);
    const double average = cv::mean(columns)[0];
    int first = -1, last = -1;
    for (int x = 0; x < columns.cols; ++x) {
      if (columns.at<double>(0, x) <= average) continue;
      if (first < 0) first = x;
      last = x;
    }
    return {first + 30, last + 30};
  }

  // The next time at which the cursor's centre stands at `x`.
  double NextTimeAt(double x) {
    const double now = clock_->Now();
    for (double t = now; t < now + 10; t += 0.001) {
      if (std::abs(game_->LockCursorX(t) - x) < 2) return t;
    }
    ADD_FAILURE() << "the cursor never reaches " << x;
    return now;
  }
};

TEST_F(LockTest, CursorSweepsTheBarAsATriangularWave) {
  OpenLock(0.25);
  const double period = 1.6;
  const double t0 = clock_->Now();
  for (double dt : {0.0, 0.13, 0.41, 0.77, 1.05, 1.52}) {
    const double t = t0 + dt;
    EXPECT_NEAR(game_->LockCursorX(t + period), game_->LockCursorX(t), 1e-3);
    EXPECT_NEAR(game_->LockCursorX(t) + game_->LockCursorX(t + period / 2), 900, 1e-3);
  }
  // Constant speed between the turns: 2 / p screen widths per second.
  const double at = NextTimeAt(300);
  const double later = game_->LockCursorX(at + 0.1);
  EXPECT_NEAR(std::abs(later - 300), 0.1 * 2 / period * 900, 2.5);
  // The picture shows the cursor where the model says.
  for (int i = 0; i < 8; ++i) {
    Wait(0.17);
    const double expected = std::clamp(game_->LockCursorX(clock_->Now()), 18.0, 882.0);
    EXPECT_NEAR(BestMatch(Screen(), "cursor").centre.x, expected, 1.5);
  }
}

// Sent when the cursor is in the zone, the tap lands after the latency, when
// it has moved on: a miss. Sent a latency earlier, it lands in the zone: a hit.
TEST_F(LockTest, TapIsJudgedWhenItLands) {
  const double latency = 0.5;
  OpenLock(latency);
  const auto [first, last] = BrightZone();
  ASSERT_GT(last - first, 100);
  const double middle = (first + last) / 2.0;

  Wait(NextTimeAt(middle) - clock_->Now());
  Shell("input tap 527 920");
  Wait(1);
  EXPECT_EQ(game_->Record().lock_misses, 1);
  EXPECT_EQ(game_->ScreenName(), "chest_lock");

  Wait(NextTimeAt(middle) - latency - clock_->Now() + 1.6);
  Shell("input tap 527 920");
  Wait(1);
  const SimRecord record = game_->Record();
  EXPECT_EQ(record.lock_hits, 1);
  EXPECT_EQ(record.chests_opened, 1);
  EXPECT_EQ(game_->ScreenName(), "chest_loot");
  Tap(515, 934);
  EXPECT_TRUE(Find(Screen(), "dungFlag"));
}

TEST_F(LockTest, DateAnswersFromTheGamesClock) {
  OpenLock(0.25);
  const double reported = std::stod(Shell("date +%s.%N"));
  EXPECT_NEAR(reported, clock_->Now(), 1e-6);
}

}  // namespace
