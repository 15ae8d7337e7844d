// The committed template set is what the generator draws, and no template
// can be taken for another.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/resource_path.h"
#include "sim/template_art.h"

using namespace tarnell::common;
using namespace tarnell::sim;

namespace {

// The highest correlation over all placements, 1 being a perfect match. The picture must be at
// least as large as the template; at equal size there is just one placement.
double BestScore(const cv::Mat& picture, const cv::Mat& templ) {
  cv::Mat scores;
  cv::matchTemplate(picture, templ, scores, cv::TM_CCOEFF_NORMED);
  double best = 0;
  cv::minMaxLoc(scores, nullptr, &best);
  return best;
}

// Compares in both directions: each listed template needs a file with equal pixels, and each PNG
// below the folder needs a list entry.
TEST(TemplateSet, CommittedFilesAreTheGeneratedPictures) {
  const std::filesystem::path folder = ResourcePath("resources/images");
  std::set<std::string> expected;
  for (const TemplateArt& art : TemplateArtList()) {
    expected.insert(art.name);
    const cv::Mat file = cv::imread((folder / (art.name + ".png")).string(), cv::IMREAD_COLOR);
    // imread reports a missing or unreadable file as an empty image, which could not be compared
    // below.
    ASSERT_FALSE(file.empty()) << art.name;
    EXPECT_EQ(cv::norm(file, TemplateFileImage(art), cv::NORM_INF), 0) << art.name;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".png") continue;
    // The path below the folder, without extension and with forward slashes on every platform, so
    // "sub/a.png" becomes "sub/a".
    const std::string name = entry.path().lexically_relative(folder).replace_extension().generic_string();
    EXPECT_TRUE(expected.count(name)) << "stray template file " << name;
  }
}

// On a file system that ignores letter case, two such names would be one file.
TEST(TemplateSet, NamesAreUniqueEvenIgnoringLetterCase) {
  std::set<std::string> folded;
  for (const TemplateArt& art : TemplateArtList()) {
    std::string lower = art.name;
    // The cast matters: tolower is undefined for the negative values a plain char can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(lower).second) << art.name;
  }
}

// All sprites side by side on black, as the game shows them; each template
// is searched over the whole sheet except where its own sprite lies, so it
// meets every other sprite and every seam between two of them. The
// full-screen picture is a whole screen; the screen tests cover it.
struct SpriteSheet {
  cv::Mat image;
  std::vector<cv::Rect> places;  // by index into TemplateArtList()
};

// Works in two passes, because the sheet's height is known only once every sprite has its place.
// The filter is applied last, to the whole sheet.
SpriteSheet MakeSheet(const std::optional<ColourFilter>& filter) {
  constexpr int kWidth = 1800, kGap = 4;
  SpriteSheet sheet;
  cv::Point at(0, 0);
  int row_height = 0;
  for (const TemplateArt& art : TemplateArtList()) {
    if (art.size == cv::Size(900, 1600)) {
      // An empty place keeps the indexes in step with the list, and the drawing loop skips it.
      sheet.places.emplace_back();
      continue;
    }
    // A sprite 60 wide at x = 1750 would end at 1810, past 1800, so it starts a new row below the
    // tallest sprite of this one.
    if (at.x + art.size.width > kWidth) at = {0, at.y + row_height + kGap}, row_height = 0;
    sheet.places.emplace_back(at, art.size);
    at.x += art.size.width + kGap;
    row_height = std::max(row_height, art.size.height);
  }
  sheet.image = cv::Mat::zeros(at.y + row_height, kWidth, CV_8UC3);
  const auto& list = TemplateArtList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!sheet.places[i].empty()) Sprite(list[i].name).copyTo(sheet.image(sheet.places[i]));
  }
  if (filter) sheet.image = ApplyColourFilter(sheet.image, *filter);
  return sheet;
}

TEST(TemplateSet, NoTemplateMatchesAnotherPicture) {
  const auto& list = TemplateArtList();
  std::map<std::tuple<double, double, double>, SpriteSheet> sheets;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TemplateArt& art = list[i];
    if (art.size == cv::Size(900, 1600)) continue;
    const ColourFilter filter = art.filter.value_or(ColourFilter{});
    const auto key = std::make_tuple(filter.r, filter.g, filter.b);
    // Templates with the same filter factors share one sheet, built when the first of them needs
    // it.
    if (!sheets.count(key)) sheets.emplace(key, MakeSheet(art.filter));
    const SpriteSheet& sheet = sheets.at(key);
    cv::Mat scores;
    cv::matchTemplate(sheet.image, TemplateFileImage(art), scores, cv::TM_CCOEFF_NORMED);
    // Placements overlapping the template's own sprite are not another picture.
    const cv::Rect own = sheet.places[i];
    // Covers every top-left corner whose placement touches the own sprite. For a 40x20 sprite at
    // (100, 50) that is x from 61 to 139 and y from 31 to 69.
    const cv::Rect overlapping(own.x - own.width + 1, own.y - own.height + 1, 2 * own.width - 1,
                               2 * own.height - 1);
    // The score map is smaller than the sheet, so the area is clipped to it first. The region
    // shares its data with scores, and -1 is the lowest possible score, so these placements cannot
    // win.
    scores(overlapping & cv::Rect(0, 0, scores.cols, scores.rows)).setTo(-1);
    double best = 0;
    cv::Point where;
    cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
    // Stays when the best placement's top-left corner lies in no sprite. It only serves the
    // failure message.
    std::string other = "a seam";
    for (std::size_t j = 0; j < list.size(); ++j) {
      if (sheet.places[j].contains(where)) other = list[j].name;
    }
    EXPECT_LT(best, 0.8) << art.name << " scores " << best << " near " << other;
  }
}

// The counterpart of the test above: a template that matched nothing at all would pass there but
// fails here.
TEST(TemplateSet, EachTemplateMatchesItsOwnSpriteOnScreen) {
  for (const TemplateArt& art : TemplateArtList()) {
    cv::Mat picture = Sprite(art.name);
    if (art.filter) picture = ApplyColourFilter(picture, *art.filter);
    EXPECT_GT(BestScore(picture, TemplateFileImage(art)), 0.99) << art.name;
  }
}

TEST(TemplateSet, SizesFitTheWindowsTheyAreSearchedIn) {
  for (int i = 0; i < 4; ++i) {
    const TemplateArt* marker = FindTemplateArt("cursor_" + std::to_string(i));
    ASSERT_NE(marker, nullptr);
    EXPECT_LE(marker->size.width, 66);
    EXPECT_LE(marker->size.height, 66);
  }
  const TemplateArt* fast_forward = FindTemplateArt("fastforward_off");
  ASSERT_NE(fast_forward, nullptr);
  EXPECT_LE(fast_forward->size.width, 100);
  EXPECT_LE(fast_forward->size.height, 100);
  const TemplateArt* black = FindTemplateArt("blackScreen");
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(black->size, cv::Size(900, 1600));
  // Looks at the first channel alone, whose mean must stay below 5.1 of 255.
  EXPECT_LT(cv::mean(Sprite("blackScreen"))[0], 0.02 * 255);
}

// Pixels are stored blue, green, red, while the filter is given red, green, blue. So 201 * 0.7 =
// 140.7 becomes 140, 101 * 0.5 = 50.5 becomes 50, and red drops to 0. In the second case red 200 *
// 2 = 400 is clipped to 255.
TEST(ColourFilter, ScalesClipsAndTruncatesPerChannel) {
  cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(201, 101, 50));
  EXPECT_EQ(ApplyColourFilter(pixel, {0, 0.5, 0.7}).at<cv::Vec3b>(0, 0), cv::Vec3b(140, 50, 0));
  pixel.setTo(cv::Scalar(10, 20, 200));
  EXPECT_EQ(ApplyColourFilter(pixel, {2, 0, 0}).at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
}

}  // namespace
