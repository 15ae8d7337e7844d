// Rendered screens: written for people to look at (into the folder that
// TARNELL_SIM_SCREENSHOTS names, else a temporary one), and checked so that
// no template is seen where the game did not draw it.
#include <cstdlib>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "sim/template_art.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

class ScreensTest : public SimTest {
 protected:
  // town, map, battle and chest lock of one short trip
  std::vector<std::pair<std::string, cv::Mat>> Trip() {
    std::vector<std::pair<std::string, cv::Mat>> screens;
    SimOptions options;
    options.encounter_rate = 0;
    options.chest_fear_rate = 0.5;
    Start(options);
    screens.emplace_back("town", Screen());
    EnterDungeon("mossyCellar");
    screens.emplace_back("dungeon", Screen());
    Tap(777, 150);
    screens.emplace_back("map", Screen());
    WalkToAChest();
    TapOn("chestFlag");
    screens.emplace_back("chest_opener", Screen());
    for (int slot = 0; slot < 6 && game_->ScreenName() == "chest_opener"; ++slot) {
      Tap(258 + (slot % 3) * 258, 1161 + (slot / 3) * 184);
    }
    screens.emplace_back("chest_lock", Screen());
    return screens;
  }
};

TEST_F(ScreensTest, WritesAFewRenderedScreens) {
  auto screens = Trip();
  SimOptions options;
  options.encounter_rate = 1;
  options.start_dungeon = "ashenShrine";
  StartInBattle(options);
  screens.emplace_back("battle", Screen());
  const TempFolder temporary;
  const char* chosen = std::getenv("TARNELL_SIM_SCREENSHOTS");
  const std::filesystem::path folder = chosen && *chosen ? std::filesystem::path(chosen) : temporary.path();
  std::filesystem::create_directories(folder);
  for (const auto& [name, image] : screens) {
    ASSERT_EQ(image.size(), cv::Size(900, 1600)) << name;
    const std::filesystem::path file = folder / (name + ".png");
    ASSERT_TRUE(cv::imwrite(file.string(), image)) << name;
    const cv::Mat written = cv::imread(file.string(), cv::IMREAD_COLOR);
    ASSERT_EQ(written.size(), image.size()) << name;
    EXPECT_EQ(cv::norm(written, image, cv::NORM_INF), 0.0) << name;
  }
  EXPECT_EQ(screens.size(), 6u);
}

// Every template over a sheet cut from the simulated backgrounds: town,
// corridor, map, battle, lock and dialog veil, none of them holding a sprite.
TEST_F(ScreensTest, NoTemplateIsSeenOnTheBackgrounds) {
  const auto screens = Trip();
  ASSERT_EQ(screens.size(), 5u);
  // Strips between the places where sprites sit.
  const std::vector<std::pair<std::string, cv::Rect>> strips = {{"town", {0, 300, 900, 300}},
                                                                {"dungeon", {0, 420, 900, 300}},
                                                                {"map", {140, 500, 620, 230}},
                                                                {"chest_lock", {0, 500, 900, 300}},
                                                                {"chest_opener", {0, 300, 900, 300}}};
  cv::Mat sheet(0, 900, CV_8UC3);
  for (const auto& [name, strip] : strips) {
    for (const auto& [screen_name, image] : screens) {
      if (screen_name != name) continue;
      cv::Mat row = cv::Mat::zeros(strip.height, 900, CV_8UC3);
      image(strip).copyTo(row(cv::Rect(0, 0, strip.width, strip.height)));
      cv::vconcat(sheet, row, sheet);
    }
  }
  for (const TemplateArt& art : TemplateArtList()) {
    if (art.size.width > sheet.cols || art.size.height > sheet.rows) continue;
    EXPECT_LT(BestMatch(sheet, art.name).score, 0.8) << art.name;
  }
}

}  // namespace
