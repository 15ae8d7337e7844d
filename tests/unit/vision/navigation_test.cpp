/*
 * Checks the screen tests that decide whether a navigation step is finished: target cell reached,
 * staircase passed, icon free of the cursor, fast-forward still off. Each test writes synthetic
 * images as templates, pastes them at known places on a plain grey frame and looks at the returned
 * value and often the log. An empty result means "done" for the cell and staircase checks, which
 * otherwise hand back the target position; for fast-forward it means that no button was found.
 */
#include "vision/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/kit/log_capture.h"
#include "tests/kit/synthetic_screen.h"
#include "tests/support/case_names.h"
#include "tests/unit/vision/template_folder.h"

using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::tests;

namespace {
cv::Mat GreyScreen() { return cv::Mat(1600, 900, CV_8UC3, cv::Scalar(128, 128, 128)); }

// The crop shares the screen's pixels, so copying into it changes the screen. The image must lie
// wholly inside the frame and have the same type.
void Draw(cv::Mat& screen, const cv::Mat& image, cv::Point top_left) {
  image.copyTo(screen(cv::Rect(top_left, image.size())));
}

long CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

TargetInfo At(const std::string& target, Position position) { return {target, {}, position, false}; }

class NavigationTest : public testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest builds a new fixture for every test, so each one starts with its own folder and
    // these four markers. Different seeds keep them from matching one another.
    for (int i = 0; i < 4; ++i) {
      markers[i] = SyntheticScreen({30, 30}, 100 + i);
      folder.Write("cursor_" + std::to_string(i), markers[i]);
    }
  }
  TemplateFolder folder;
  cv::Mat markers[4];
};

TEST_F(NavigationTest, ReachPositionStopsAtTheFirstMarkerFoundInTheWindow) {
  cv::Mat screen = GreyScreen();
  const Position target{453, 1027};
  // Both wholly inside columns x-33..x+32 and rows y-33..y+32.
  Draw(screen, markers[2], {target.x - 32, target.y - 32});
  // This marker covers columns 455..484 and would match too, as the window ends at column 485. The
  // count of three below therefore holds only if the search stops at cursor_2.
  Draw(screen, markers[3], {target.x + 2, target.y + 2});
  LogCapture log;
  EXPECT_EQ(CheckIf_ReachPosition(screen, At("position", target)), std::nullopt);
  const auto lines = log.Messages();
  EXPECT_EQ(CountStartingWith(lines, "目标格搜素[453, 1027], 匹配程度:"), 3) << "cursor_3 must not be tried";
  EXPECT_EQ(lines.back(), "已达到检测阈值.");
}

TEST_F(NavigationTest, ReachPositionLooksOnlyInsideTheProbeWindow) {
  cv::Mat screen = GreyScreen();
  const Position target{453, 1027};
  // Whole marker, but its corner leaves columns x-33..x+32.
  Draw(screen, markers[0], {target.x + 10, target.y - 15});
  // An untouched marker far from the target, which a search of the whole frame would find.
  Draw(screen, markers[1], {100, 100});
  LogCapture log;
  EXPECT_EQ(CheckIf_ReachPosition(screen, At("position", target)), target);
  EXPECT_EQ(CountStartingWith(log.Messages(), "目标格搜素"), 4);
}

TEST_F(NavigationTest, ProbeNearTheEdgeIsClippedNotACrash) {
  cv::Mat screen = GreyScreen();
  // The window around (5, 1595) would span columns -28..37 and rows 1562..1627. Clipping leaves 38
  // x 38 pixels, still enough to hold a 30 x 30 marker.
  EXPECT_EQ(CheckIf_ReachPosition(screen, At("position", {5, 1595})), (Position{5, 1595}));
  EXPECT_EQ(CheckIf_ReachPosition(cv::Mat(), At("position", {453, 1027})), (Position{453, 1027}));
}

TEST_F(NavigationTest, StaircaseIsNotPassedWhileItShowsInItsWindow) {
  const cv::Mat stair = SyntheticScreen({40, 40}, 120);
  folder.Write("stair_down", stair);
  const TargetInfo target = At("stair_down", {453, 1027});
  cv::Mat shown = GreyScreen();
  // The 40 x 40 stair is centred on the target: 453 - 20 = 433 and 1027 - 20 = 1007.
  Draw(shown, stair, {433, 1007});
  LogCapture log;
  EXPECT_EQ(CheckIf_throughStair(shown, target), (Position{453, 1027}));
  EXPECT_EQ(log.Messages().back(), "判定为楼梯存在, 尚未通过.");
  cv::Mat elsewhere = GreyScreen();
  Draw(elsewhere, stair, {100, 100});
  EXPECT_EQ(CheckIf_throughStair(elsewhere, target), std::nullopt);
}

// For this target the meaning is reversed: seeing the image proves the step is done, whereas a
// visible stair_down means it isn't. The marker is drawn far from the target position to show that
// the position doesn't limit the search.
TEST_F(NavigationTest, FloorMarkerAnywhereMeansTheFloorIsReached) {
  const cv::Mat marker = SyntheticScreen({60, 30}, 121);
  folder.Write("stair_2", marker);
  const TargetInfo target = At("stair_2", {453, 1027});
  cv::Mat screen = GreyScreen();
  EXPECT_EQ(CheckIf_throughStair(screen, target), (Position{453, 1027}));
  Draw(screen, marker, {800, 50});
  LogCapture log;
  EXPECT_EQ(CheckIf_throughStair(screen, target), std::nullopt);
  const auto lines = log.Messages();
  EXPECT_EQ(CountStartingWith(lines, "搜索楼层标识stair_2, 匹配程度:"), 1);
  EXPECT_EQ(lines.back(), "楼层正确, 判定为已通过");
}

// The centre patch of a 40 x 40 template is columns and rows 12..26.
struct CentreCase {
  std::string name;
  cv::Rect painted;  // within the icon, painted black on the screen
  bool free;
};

class FocusCursorTest : public NavigationTest, public testing::WithParamInterface<CentreCase> {};

TEST_P(FocusCursorTest, ComparesOnlyTheCentrePatch) {
  const CentreCase& c = GetParam();
  const cv::Mat icon = SyntheticScreen({40, 40}, 130);
  folder.Write("icon", icon);
  cv::Mat screen = GreyScreen();
  Draw(screen, icon, {300, 700});
  // The painted area is given relative to the icon, so it is shifted to where the icon was drawn.
  // An empty rectangle leaves the icon untouched.
  if (!c.painted.empty()) screen(c.painted + cv::Point(300, 700)).setTo(cv::Scalar::all(0));
  EXPECT_EQ(CheckIf_FocusCursor(screen, "icon"), c.free);
}

// The outside marks touch the patch without entering it: columns 27..30 start right after its last
// column, 26, and columns 8..11 end right before its first, 12.
INSTANTIATE_TEST_SUITE_P(Patches, FocusCursorTest,
                         testing::Values(CentreCase{"clean_icon", {}, true},
                                         CentreCase{"marker_across_the_centre", {12, 12, 15, 15}, false},
                                         CentreCase{"marks_just_outside_the_patch", {27, 0, 4, 40}, true},
                                         CentreCase{"marks_left_of_the_patch", {8, 0, 4, 40}, true}),
                         tarnell::tests::ByCaseName());

// False therefore covers two situations, a covered centre and an icon that isn't on the screen at
// all.
TEST_F(NavigationTest, FocusCursorIsFalseWhenTheIconIsNotVisible) {
  folder.Write("icon", SyntheticScreen({40, 40}, 131));
  EXPECT_FALSE(CheckIf_FocusCursor(GreyScreen(), "icon"));
  EXPECT_FALSE(CheckIf_FocusCursor(cv::Mat(), "icon"));
}

TEST_F(NavigationTest, FastForwardOffGivesTheTopLeftCornerOfTheMatch) {
  const cv::Mat button = SyntheticScreen({40, 30}, 140);
  folder.Write("fastforward_off", button);
  cv::Mat screen = GreyScreen();
  Draw(screen, button, {190 + 30, 1440 + 40});
  LogCapture log;
  // The position is the corner where the button was drawn, not its centre, which would be (240,
  // 1495).
  EXPECT_EQ(CheckIf_fastForwardOff(screen), (Position{220, 1480}));
  EXPECT_EQ(log.Messages().back(), "快进未开启, 即将开启.[220, 1480]");
  cv::Mat outside = GreyScreen();
  Draw(outside, button, {400, 1480});
  EXPECT_EQ(CheckIf_fastForwardOff(outside), std::nullopt);
  // A frame of only 1500 rows gives an empty result, not an error.
  EXPECT_EQ(CheckIf_fastForwardOff(cv::Mat(1500, 900, CV_8UC3, cv::Scalar::all(128))), std::nullopt);
}
}  // namespace
