/*
 * Finds templates in rendered frames and drives the simulated game with shell input commands, each
 * followed by a wait on the virtual clock. BestMatch does the matching; Find and IconAt put a 0.8
 * threshold on its score, and TapOn taps the centre that Find returns. Start has to run before any
 * call that looks or taps, because it creates the game behind Screen and Shell. The walking and
 * battle helpers combine taps and swipes, and stop on a screen name or on frames that hardly
 * differ.
 */
#include "tests/unit/sim/sim_fixture.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "sim/template_art.h"

namespace tarnell::tests {
using namespace tarnell::common;
using namespace tarnell::sim;

const TemplateArt& ArtFor(const std::string& name) {
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  for (const TemplateArt& art : TemplateArtList()) {
    if (lower(art.name) == lower(name)) return art;
  }
  throw std::out_of_range(name);
}

Match BestMatch(const cv::Mat& frame, const std::string& name) {
  const TemplateArt* art = &ArtFor(name);
  const cv::Mat searched = art->filter ? ApplyColourFilter(frame, *art->filter) : frame;
  const cv::Mat templ = TemplateFileImage(*art);
  // A template larger than the frame has no position to score, so the default Match with score 0
  // goes back and Find reports nothing.
  if (templ.cols > searched.cols || templ.rows > searched.rows) return {};
  cv::Mat scores;
  cv::matchTemplate(searched, templ, scores, cv::TM_CCOEFF_NORMED);
  double best = 0;
  cv::Point at;
  cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
  // minMaxLoc gives the top-left corner of the best placement, so half the size is added: a 66 x
  // 66 template at (100, 200) has its centre at (133, 233).
  return {at + cv::Point(templ.cols / 2, templ.rows / 2), best};
}

std::optional<cv::Point> Find(const cv::Mat& frame, const std::string& name) {
  const Match m = BestMatch(frame, name);
  if (m.score < 0.8) return std::nullopt;
  return m.centre;
}

bool IconAt(const cv::Mat& frame, const std::string& name, cv::Point point) {
  // The probe must lie wholly inside the frame, or taking the sub-image throws. A point at x = 33
  // is the leftmost that fits, as its probe starts at column 0.
  return BestMatch(frame(cv::Rect(point.x - 33, point.y - 33, 66, 66)), name).score > 0.8;
}

bool MarkerAt(const cv::Mat& frame, cv::Point point) {
  for (int i = 0; i < 4; ++i) {
    if (IconAt(frame, "cursor_" + std::to_string(i), point)) return true;
  }
  return false;
}

const int (&CornerDrag(const std::string& direction))[4] {
  if (direction == "左上") return kUpperLeft;
  if (direction == "右上") return kUpperRight;
  if (direction == "右下") return kLowerRight;
  return kLowerLeft;
}

SimOptions Calm() {
  SimOptions options;
  options.encounter_rate = 0;
  options.chest_fear_rate = 0;
  options.sp_shortage_rate = 0;
  options.fast_forward_off_at_launch = false;
  return options;
}

// A second call replaces the game but keeps the clock, so virtual time runs on from one game to
// the next.
void SimTest::Start(SimOptions options) { game_ = std::make_shared<SimGame>(clock_, std::move(options)); }

void SimTest::StartAt(const std::string& scene) {
  SimOptions options = Calm();
  options.start_scene = scene;
  Start(options);
}

void SimTest::Tap(int x, int y, double wait) {
  Shell(fmt::format("input tap {} {}", x, y));
  Wait(wait);
}

void SimTest::TapOn(const std::string& name, double wait) {
  const auto at = Find(Screen(), name);
  // The assertion returns from this helper only; a caller that must stop too has to check for
  // fatal failures itself.
  ASSERT_TRUE(at) << name << " is not on the screen " << game_->ScreenName();
  Tap(at->x, at->y, wait);
}

void SimTest::Back(double wait) {
  Shell("input keyevent KEYCODE_BACK");
  Wait(wait);
}

void SimTest::Swipe(int x1, int y1, int x2, int y2, double wait) {
  Shell(fmt::format("input swipe {} {} {} {}", x1, y1, x2, y2));
  Wait(wait);
}

void SimTest::Relaunch() {
  Shell(std::string("am force-stop ") + kSimGamePackage);
  Wait(2);
  Shell(std::string("am start -n ") + kSimGameActivity);
  Wait(10);
}

bool SimTest::WaitFor(const std::string& name, double limit, double step) {
  // The screen is checked before each wait: a limit of 1 with a step of 0.5 looks at 0, 0.5 and 1
  // s. The step must be positive for the loop to end.
  for (double waited = 0; waited <= limit; waited += step) {
    if (game_->ScreenName() == name) return true;
    Wait(step);
  }
  return false;
}

void SimTest::EnterDungeon(const std::string& code) {
  ASSERT_EQ(game_->ScreenName(), "town");
  TapOn("EdgeOfTown");
  TapOn(code);
  TapOn("GotoDung");
  ASSERT_EQ(game_->ScreenName(), "dungeon");
}

void SimTest::WalkTo(const int (&drag)[4], cv::Point point) {
  Swipe(drag[0], drag[1], drag[2], drag[3]);
  Tap(point.x, point.y, 0.2);
  Tap(280, 1433, 3);
  // Two looks 3 s apart that hardly differ: the party has stopped.
  cv::Mat before = Screen();
  for (int i = 0; i < 100 && game_->ScreenName() == "dungeon"; ++i) {
    Wait(3);
    cv::Mat now = Screen(), a, b, diff;
    cv::cvtColor(before, a, cv::COLOR_BGR2GRAY);
    cv::cvtColor(now, b, cv::COLOR_BGR2GRAY);
    cv::absdiff(a, b, diff);
    // The mean grey difference is scaled to 0..1: a mean of 20 gives 0.078 and counts as stopped,
    // 30 gives 0.118 and counts as walking.
    if (cv::mean(diff)[0] / 255 < 0.1) return;
    before = now;
  }
}

void SimTest::WalkAllTheWay(const int (&drag)[4], cv::Point point) {
  WalkTo(drag, point);
  Wait(35);  // at most 50 + 83 cells, a quarter of a second each
}

void SimTest::WinBattle() {
  for (int turn = 0; turn < 20 && game_->ScreenName() == "battle"; ++turn) Tap(850, 1100, 3);
  ASSERT_EQ(game_->ScreenName(), "battle_result");
  Tap(1, 1);
}

void SimTest::WalkToAChest() {
  Tap(777, 150);
  const auto chest = Find(Screen(), "chest");
  ASSERT_TRUE(chest);
  WalkTo({0, 0, 0, 0}, *chest);
}

void SimTest::StartInBattle(SimOptions options) {
  Start(std::move(options));
  Tap(777, 150);
  Tap(455, 1000, 0.2);
  Tap(280, 1433, 1);
}

}  // namespace tarnell::tests
