// Checks answered from the result cache must be what a computation afresh
// gives, log lines included, and anything that could change the answer must
// reach the computation.
#include "vision/result_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "tests/kit/log_capture.h"
#include "tests/kit/reference_match.h"
#include "tests/kit/result_cache_access.h"
#include "tests/kit/synthetic_screen.h"
#include "tests/support/case_names.h"
#include "tests/unit/vision/template_folder.h"
#include "vision/frame_content.h"
#include "vision/template_match.h"

using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {
const RegionList kLowerHalf{{0, 800, 900, 800}};

std::optional<Position> Expected(const cv::Mat& screen, const cv::Mat& templ,
                                 const std::optional<RegionList>& roi) {
  const ReferenceMatch best = ReferenceBest(screen, templ, roi);
  if (best.score < kMatchThreshold) return std::nullopt;
  return Position{best.loc.x + templ.cols / 2, best.loc.y + templ.rows / 2};
}

// "icon", a copy of it one pixel off further down, and another icon. The
// copy scores clearly below the icon itself: two equal scores would be told
// apart by the transforms' rounding, which differs with the plans FFTW picks.
class ResultCacheTest : public testing::Test {
 public:
  ResultCacheTest() {
    folder.Write("icon", icon);
    icon.copyTo(screen(cv::Rect(100, 200, 40, 30)));
    icon.copyTo(screen(cv::Rect(600, 1300, 40, 30)));
    uchar& off = screen.at<cv::Vec3b>(1310, 610)[1];
    off = off < 128 ? off + 40 : off - 40;
    other_icon.copyTo(screen(cv::Rect(300, 700, 40, 30)));
  }
  TemplateFolder folder;
  const cv::Mat icon = SyntheticScreen({40, 30}, 21);
  const cv::Mat other_icon = SyntheticScreen({40, 30}, 22);
  cv::Mat screen = SyntheticScreen({900, 1600}, 23);
};

TEST_F(ResultCacheTest, RepeatedCheckGivesTheSameResultAndLinesFromTheCache) {
  for (const std::optional<RegionList>& roi : {std::optional<RegionList>(), std::optional(kLowerHalf)}) {
    LogCapture first_log;
    const auto first = CheckIf(screen, "icon", roi);
    const auto first_lines = first_log.Messages();
    const long hits = ResultCacheAccess::Hits();
    // A new capture of the same picture: another buffer, the same pixels.
    const cv::Mat recaptured = screen.clone();
    LogCapture second_log;
    EXPECT_EQ(CheckIf(recaptured, "icon", roi), first);
    EXPECT_EQ(second_log.Messages(), first_lines);
    EXPECT_EQ(ResultCacheAccess::Hits(), hits + 1);
    EXPECT_EQ(first, Expected(screen, icon, roi));
  }
}

struct Change {
  std::string name;
  // Changes what the second check sees; gives the template it then looks for.
  std::function<cv::Mat(ResultCacheTest&, cv::Mat& screen, std::optional<RegionList>& roi)> apply;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class ResultCacheInvalidation : public ResultCacheTest, public testing::WithParamInterface<Change> {};

TEST_P(ResultCacheInvalidation, ChangeReachesTheComputation) {
  std::optional<RegionList> roi;
  const auto before = CheckIf(screen, "icon", roi);
  ASSERT_EQ(before, (Position{120, 215}));
  const long hits = ResultCacheAccess::Hits();
  cv::Mat seen = screen;
  const cv::Mat templ = GetParam().apply(*this, seen, roi);
  const auto after = CheckIf(seen, "icon", roi);
  EXPECT_EQ(ResultCacheAccess::Hits(), hits);
  EXPECT_EQ(after, Expected(seen, templ, roi));
  EXPECT_NE(after, before);
}

cv::Mat Blank(const cv::Mat& screen, cv::Rect area) {
  cv::Mat changed = screen.clone();
  changed(area).setTo(cv::Scalar::all(0));
  return changed;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ResultCacheInvalidation,
    testing::Values(Change{"new_frame_without_the_first_icon",
                           [](ResultCacheTest& t, cv::Mat& screen, std::optional<RegionList>&) {
                             screen = Blank(screen, cv::Rect(100, 200, 40, 30));
                             return t.icon;
                           }},
                    Change{"same_buffer_changed_in_place",
                           [](ResultCacheTest& t, cv::Mat& screen, std::optional<RegionList>&) {
                             screen(cv::Rect(100, 200, 40, 30)).setTo(cv::Scalar::all(0));
                             return t.icon;
                           }},
                    Change{"one_pixel_of_the_match_changed",
                           [](ResultCacheTest& t, cv::Mat& screen, std::optional<RegionList>&) {
                             // The first icon now scores below the copy further down, one pixel further off.
                             screen = screen.clone();
                             screen.at<cv::Vec3b>(210, 110)[1] ^= 0x80;
                             return t.icon;
                           }},
                    Change{"other_region_list",
                           [](ResultCacheTest& t, cv::Mat&, std::optional<RegionList>& roi) {
                             roi = kLowerHalf;
                             return t.icon;
                           }},
                    Change{"template_file_replaced",
                           [](ResultCacheTest& t, cv::Mat&, std::optional<RegionList>&) {
                             // Same size on disk is possible; the time stamp alone must do.
                             const fs::path file = t.folder.Write("icon", t.other_icon);
                             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
                             return t.other_icon;
                           }}),
    tarnell::tests::ByCaseName());

TEST(ContentHash, FollowsThePixelsNotTheBuffer) {
  const cv::Mat frame = SyntheticScreen({900, 1600}, 5);
  const cv::Mat view = SyntheticScreen({1000, 1700}, 6)(cv::Rect(50, 50, 900, 1600));
  frame.copyTo(view);
  EXPECT_EQ(ContentHash(view), ContentHash(frame));
  EXPECT_TRUE(SameContent(view, frame));
  // Each byte position, the tail of a row included, reaches the hash.
  for (const cv::Point at : {cv::Point(0, 0), cv::Point(899, 0), cv::Point(450, 800), cv::Point(899, 1599)}) {
    cv::Mat changed = frame.clone();
    changed.at<cv::Vec3b>(at)[2] ^= 1;
    EXPECT_NE(ContentHash(changed), ContentHash(frame)) << at;
    EXPECT_FALSE(SameContent(changed, frame)) << at;
  }
  EXPECT_NE(ContentHash(frame.reshape(3, 900)), ContentHash(frame));
}
}  // namespace
