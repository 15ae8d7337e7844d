/*
 * Runs CheckIf, LoadImage and WrapImage on synthetic pictures whose right answers are known in
 * advance. The CheckIf tests write templates into a temporary resource base, copy the same pixels
 * to a chosen place on a screen, look the template up by name, and compare the returned centre and
 * the captured log lines. Where a score matters, it comes from ReferenceBest and not from the code
 * under test. The remaining tests call the image helpers directly and compare whole pictures.
 */
#include "vision/template_match.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <thread>

#include "tests/kit/log_capture.h"
#include "tests/kit/reference_match.h"
#include "tests/kit/synthetic_screen.h"
#include "tests/support/case_names.h"
#include "tests/support/user_files_in.h"
#include "tests/unit/vision/template_folder.h"

using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Size and type are compared first because cv::norm throws when they differ. A NORM_INF of 0 means
// that no channel of any pixel is off, so this is exact equality.
bool SameImage(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// The cv::Mat constructor takes rows before columns, so this is 900 wide and 1600 high, the same
// shape as SyntheticScreen({900, 1600}).
cv::Mat GreyScreen() { return cv::Mat(1600, 900, CV_8UC3, cv::Scalar(128, 128, 128)); }

// Draws `templ` blended with a fixed noise pattern at `at`, choosing the blend
// so that the window scores `target` against the template (to +-0.002).
void PlantWithScore(cv::Mat& screen, const cv::Mat& templ, cv::Point at, double target) {
  const cv::Mat noise_source = SyntheticScreen(templ.size(), 77);
  // Bisects the noise weight k, relying on the score falling as k grows: a score above the target
  // moves the lower bound up. Each round overwrites the same window, and the last blend is what
  // stays on the screen.
  double low = 0, high = 4;
  for (int i = 0; i < 40; ++i) {
    const double k = (low + high) / 2;
    cv::Mat blended;
    // The offset takes the noise's mid-grey out again, so the blend keeps roughly the template's
    // brightness. With k = 0.5, a noise value of 200 adds 100 - 64 = 36.
    cv::addWeighted(templ, 1.0, noise_source, k, -k * 128, blended, CV_8UC3);
    blended.copyTo(screen(cv::Rect(at, templ.size())));
    // The searched area is as large as the template, so there is one position to score and the
    // rest of the screen has no say.
    if (ReferenceBest(screen(cv::Rect(at, templ.size())), templ).score > target) {
      low = k;
    } else {
      high = k;
    }
  }
}

// Gives each test its own resource base. The odd template width of 31 makes the rounding of the
// centre visible.
class CheckIfTest : public testing::Test {
 protected:
  TemplateFolder folder;
  const cv::Mat templ = SyntheticScreen({31, 20}, 5);
};

// `score` is the score to plant; `found` and `warning` say whether a position and the below-90%
// warning are expected for it.
struct ScoreBand {
  double score;
  bool found;
  bool warning;
};

TEST_F(CheckIfTest, ThresholdAndWarningBands) {
  folder.Write("target", templ);
  for (const ScoreBand band :
       {ScoreBand{0.79, false, false}, ScoreBand{0.85, true, true}, ScoreBand{0.95, true, false}}) {
    cv::Mat screen = GreyScreen();
    PlantWithScore(screen, templ, {100, 200}, band.score);
    // Measured again over the whole screen, which is what CheckIf searches. The log prints this
    // score and not the requested one: 0.8512 has to appear as 85.12%.
    const double score = ReferenceBest(screen, templ).score;
    ASSERT_NEAR(score, band.score, 0.003);
    LogCapture log;
    const auto found = CheckIf(screen, "target");
    const auto lines = log.Messages();
    EXPECT_EQ(found.has_value(), band.found) << band.score;
    // 31 x 20 placed at (100, 200): the centre rounds down to (115, 210).
    if (band.found) {
      EXPECT_EQ(*found, (Position{115, 210}));
    }
    EXPECT_TRUE(Contains(lines, "加载target"));
    EXPECT_TRUE(Contains(lines, fmt::format("搜索到疑似target, 匹配程度:{:.2f}%", score * 100))) << score;
    EXPECT_EQ(Contains(lines, "匹配程度不足阈值."), !band.found);
    EXPECT_EQ(Contains(lines, "警告: target的匹配程度超过了80%但不足90%"), band.warning);
  }
}

// The first rectangle of `roi` is the window to search and later ones are cut out of it, each as
// x, y, width, height. `planted` is the icon's top left corner.
struct WindowCase {
  std::string name;
  RegionList roi;
  cv::Point planted;
  bool found;
};

class RegionListTest : public CheckIfTest, public testing::WithParamInterface<WindowCase> {};

TEST_P(RegionListTest, SearchesOnlyTheClippedWindowOutsideTheExclusions) {
  const WindowCase& c = GetParam();
  const cv::Mat icon = SyntheticScreen({40, 40}, 6);
  folder.Write("icon", icon);
  cv::Mat screen = GreyScreen();
  icon.copyTo(screen(cv::Rect(c.planted, icon.size())));
  // Copying a cv::Mat shares its pixels, so only a clone can show whether masking wrote into the
  // caller's buffer.
  const cv::Mat before = screen.clone();
  const auto found = CheckIf(screen, "icon", c.roi);
  EXPECT_EQ(found.has_value(), c.found);
  if (c.found) {
    // Half of the 40-pixel icon is added to each coordinate; the position is in screen
    // coordinates, not relative to the window.
    EXPECT_EQ(*found, (Position{c.planted.x + 20, c.planted.y + 20}));
  }
  EXPECT_TRUE(SameImage(screen, before)) << "the caller's image was changed";
}

// The icon must lie wholly inside the window. A window from x = 100 with width 300 ends before
// 400: an icon at 300 ends at 339 and is found, one at 380 would reach 419 and is not. The window
// from -50 with width 200 is clipped to 0..149, so an icon at 120, reaching 159, is lost. An
// exclusion of height 208 covers rows 0 to 207, which leaves row 208 free.
INSTANTIATE_TEST_SUITE_P(
    Windows, RegionListTest,
    testing::Values(
        WindowCase{"inside_the_window", {{100, 200, 300, 400}}, {300, 500}, true},
        WindowCase{"beyond_the_window_end", {{100, 200, 300, 400}}, {380, 500}, false},
        WindowCase{"corner_window_clipped", {{-50, -50, 200, 200}}, {100, 100}, true},
        WindowCase{"corner_window_ends_at_149", {{-50, -50, 200, 200}}, {120, 20}, false},
        WindowCase{"window_outside_the_screen", {{1000, 0, 100, 100}}, {10, 10}, false},
        WindowCase{"excluded_area", {{0, 0, 900, 1600}, {0, 0, 900, 208}}, {400, 100}, false},
        WindowCase{"beside_the_exclusion", {{0, 0, 900, 1600}, {0, 0, 900, 208}}, {400, 208}, true},
        WindowCase{"empty_exclusion_changes_nothing", {{0, 0, 900, 1600}, {-10, 0, 5, 5}}, {0, 0}, true}),
    tarnell::tests::ByCaseName());

// Three checks share one screen but differ in name or window. The last looks for "first" in the
// quarter that holds only "second", so an answer carried over from either earlier check would show
// up as a position.
TEST_F(CheckIfTest, SecondCheckOnTheSameCaptureSeesItsOwnWindow) {
  const cv::Mat first = SyntheticScreen({40, 40}, 7), second = SyntheticScreen({40, 40}, 8);
  folder.Write("first", first);
  folder.Write("second", second);
  cv::Mat screen = SyntheticScreen({900, 1600}, 9);
  first.copyTo(screen(cv::Rect(100, 300, 40, 40)));
  second.copyTo(screen(cv::Rect(600, 1200, 40, 40)));
  EXPECT_EQ(CheckIf(screen, "first", RegionList{{0, 0, 450, 800}}), (Position{120, 320}));
  EXPECT_EQ(CheckIf(screen, "second", RegionList{{450, 800, 450, 800}}), (Position{620, 1220}));
  EXPECT_EQ(CheckIf(screen, "first", RegionList{{450, 800, 450, 800}}), std::nullopt);
}

TEST_F(CheckIfTest, MissingTemplateIsLoggedAndTheRunGoesOn) {
  LogCapture log;
  EXPECT_EQ(CheckIf(GreyScreen(), "nowhere"), std::nullopt);
  const auto records = log.Records();
  const std::string path = (folder.base() / "resources" / "images" / "nowhere.png").string();
  const std::string reason = "加载图片失败: [OpenCV 错误] 图片加载失败，路径可能不存在或图片损坏: " + path +
                             "(注意: 路径中不能包含中文.)";
  // Stops the test here if nothing was logged, since back() on an empty vector is undefined.
  ASSERT_FALSE(records.empty());
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const LogRecord& r) {
    return r.level == LogLevel::Error && r.message == reason;
  }));
  EXPECT_EQ(records.back().message, "cv2异常.");
  EXPECT_EQ(records.back().level, LogLevel::Info);
}

// A reconnect gives an empty frame, which an identification pass would
// otherwise check against some thirty templates, an OpenCV error each.
TEST_F(CheckIfTest, AbsentScreenGivesAbsentWithAndWithoutRegionsAndNoErrorLines) {
  // The template exists, so the absent result can only come from the empty screen.
  folder.Write("target", templ);
  for (const auto& roi : {std::optional<RegionList>{}, std::optional<RegionList>{{{0, 0, 900, 1600}}}}) {
    LogCapture log;
    EXPECT_EQ(CheckIf(cv::Mat(), "target", roi), std::nullopt);
    // The streamed text is evaluated only when the expectation fails, that is when there are
    // messages, so front() is not reached on an empty list.
    EXPECT_TRUE(log.Records().empty()) << log.Messages().front();
  }
}

TEST_F(CheckIfTest, ATemplateLargerThanTheScreenIsNamed) {
  folder.Write("huge", SyntheticScreen({1000, 1700}, 3));
  LogCapture log;
  EXPECT_EQ(CheckIf(GreyScreen(), "huge"), std::nullopt);
  const std::string line = "图片无法匹配: 模板huge(1000x1700)大于画面(900x1600)";
  // Compares the complete log in order: the size message is expected twice, and any further line
  // fails the test.
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"加载huge", line, line, "cv2异常."}));
}

TEST_F(CheckIfTest, OutputMatchResultWritesTheSearchedImageAndTheOutline) {
  folder.Write("target", templ);
  const fs::path work = folder.base() / "work";
  fs::create_directories(work);
  const UserFilesIn user_files(work);
  cv::Mat screen = SyntheticScreen({900, 1600}, 10);
  templ.copyTo(screen(cv::Rect(300, 400, templ.cols, templ.rows)));
  // Searches rows 300 to 1199 without the columns from 600 on. The template at (300, 400) lies in
  // what is left.
  const RegionList roi{{0, 300, 900, 900}, {600, 300, 300, 900}};
  const auto found = CheckIf(screen, "target", roi, true);
  const cv::Mat origin = cv::imread((work / "origin.png").string());
  const cv::Mat matched = cv::imread((work / "matched.png").string());
  ASSERT_TRUE(found);
  // origin.png has to be the screen after masking, not the raw capture. PNG is lossless, so exact
  // comparison works after the round trip.
  EXPECT_TRUE(SameImage(origin, ReferenceMask(screen, roi)));
  cv::Mat outlined = origin.clone();
  cv::rectangle(outlined, cv::Rect(300, 400, templ.cols, templ.rows), cv::Scalar(0, 255, 0), 2);
  EXPECT_TRUE(SameImage(matched, outlined));
}

TEST_F(CheckIfTest, NamesDifferingOnlyInLetterCaseFindTheirFile) {
  folder.Write("fordraig/Leap", templ);
  folder.Write("returnText", templ);
  cv::Mat screen = GreyScreen();
  templ.copyTo(screen(cv::Rect(100, 200, templ.cols, templ.rows)));
  // The spellings differ from the file in the folder, in the file name or in both, so each part of
  // the path has to be resolved without regard to case.
  for (const std::string name :
       {"fordraig/Leap", "Fordraig/Leap", "FORDRAIG/leap", "ReturnText", "returntext"}) {
    EXPECT_EQ(CheckIf(screen, name), (Position{115, 210})) << name;
  }
}

TEST_F(CheckIfTest, ReplacedTemplateFileTakesEffectAtTheNextCheck) {
  const cv::Mat other = SyntheticScreen({31, 20}, 11);
  const fs::path file = folder.Write("target", templ);
  cv::Mat screen = GreyScreen();
  // Both pictures are on the screen from the start, so the position alone tells which version of
  // the file was used: (115, 210) for the old, (515, 910) for the new.
  templ.copyTo(screen(cv::Rect(100, 200, 31, 20)));
  other.copyTo(screen(cv::Rect(500, 900, 31, 20)));
  ASSERT_EQ(CheckIf(screen, "target"), (Position{115, 210}));
  // Same size on disk is possible; the time stamp must be enough.
  const auto stamp = fs::last_write_time(file);
  folder.Write("target", other);
  // Counted from the stamp taken before the rewrite, so the times differ even if both writes fall
  // within one tick of the file system's clock.
  fs::last_write_time(file, stamp + std::chrono::seconds(2));
  EXPECT_EQ(CheckIf(screen, "target"), (Position{515, 910}));
}

// Whatever the file's channel count, the result is three channels. Alpha is dropped and not
// blended in: blue stays 10 although alpha is 7. A grey 99 is repeated in all three.
TEST(LoadImage, DropsAlphaAndExpandsGrey) {
  TemplateFolder folder;
  cv::Mat bgra(4, 5, CV_8UC4, cv::Scalar(10, 20, 30, 7));
  cv::Mat grey(4, 5, CV_8UC1, cv::Scalar(99));
  const auto colour_file = folder.Write("alpha", bgra);
  const auto grey_file = folder.Write("grey", grey);
  const auto colour = LoadImage(colour_file);
  const auto expanded = LoadImage(grey_file);
  ASSERT_TRUE(colour && expanded);
  EXPECT_TRUE(SameImage(*colour, cv::Mat(4, 5, CV_8UC3, cv::Scalar(10, 20, 30))));
  EXPECT_TRUE(SameImage(*expanded, cv::Mat(4, 5, CV_8UC3, cv::Scalar(99, 99, 99))));
}

// The file exists and ends in .png, but its content is text. The caller gets an absent value, not
// an exception, and exactly one error record.
TEST(LoadImage, UndecodableFileIsAbsent) {
  TemplateFolder folder;
  const fs::path file = folder.base() / "broken.png";
  std::ofstream(file) << "not a picture";
  LogCapture log;
  EXPECT_EQ(LoadImage(file), std::nullopt);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].level, LogLevel::Error);
}

// The factors are in red, green, blue order while the pixels are blue, green, red, so `r` applies
// to the last element.
struct WrapCase {
  double r, g, b;
  cv::Vec3b before, after;  // blue, green, red
};

TEST(WrapImage, ScalesEachChannelClipsAndDropsTheFraction) {
  // In the first case blue 201 * 0.7 = 140.7 becomes 140 and green 101 * 0.5 = 50.5 becomes 50, so
  // nothing is rounded up. In the second, red 200 * 2 = 400 is held at 255.
  for (const WrapCase& c :
       {WrapCase{0, 0.5, 0.7, {201, 101, 50}, {140, 50, 0}}, WrapCase{2, 0, 0, {10, 20, 200}, {0, 0, 255}},
        WrapCase{2, 1, 0, {9, 77, 100}, {0, 77, 200}}, WrapCase{1, 1, 1, {1, 2, 3}, {1, 2, 3}}}) {
    const cv::Mat image(3, 4, CV_8UC3, cv::Scalar(c.before[0], c.before[1], c.before[2]));
    const cv::Mat copy = image.clone();
    const cv::Mat wrapped = WrapImage(image, c.r, c.g, c.b);
    EXPECT_TRUE(SameImage(wrapped, cv::Mat(3, 4, CV_8UC3, cv::Scalar(c.after[0], c.after[1], c.after[2]))))
        << c.r << " " << c.g << " " << c.b;
    EXPECT_TRUE(SameImage(image, copy));
  }
}
}  // namespace
