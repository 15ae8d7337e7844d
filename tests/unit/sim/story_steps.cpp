/*
 * Builds step records with small factory functions and plays them in order against the simulated
 * game. Play picks a handler by the step's kind. The two Find kinds go to PlayFind, which takes a
 * picture, searches it with Seen and, while nothing is found, clears a blocking prompt or performs
 * the fallback and waits. Battles and map walks have handlers of their own. Mismatched
 * expectations let the script go on, while running out of looks or battle turns is fatal and ends
 * Play.
 */
#include "tests/unit/sim/story_steps.h"

#include <map>
#include <optional>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

namespace tarnell::tests {
using namespace tarnell::sim;

namespace {

constexpr int kLooks = 20;  // the engine's retry limit in a new settings record
// The size test holds fastforward_off to 100 by 100 pixels, the size of this window; a larger
// template could not be matched inside it.
const cv::Rect kFastForwardProbe{190, 1440, 100, 100};

// The fixture's Find, sped up: a look at half size picks the place, the
// whole-size match around it decides. A lap makes hundreds of looks.
std::optional<cv::Point> Seen(const cv::Mat& frame, const std::string& name) {
  const TemplateArt& art = ArtFor(name);
  // The half-size pass compares the frame's own colours, but a filtered template's file picture
  // matches only after the colour filter, so these go straight to Find.
  if (art.filter) return Find(frame, name);
  // Kept for the whole run and keyed by name, so each template is shrunk once.
  static std::map<std::string, cv::Mat> halves;
  auto half = halves.find(art.name);
  if (half == halves.end()) {
    cv::Mat small;
    cv::pyrDown(TemplateFileImage(art), small);
    half = halves.emplace(art.name, small).first;
  }
  cv::Mat small_frame, scores;
  cv::pyrDown(frame, small_frame);
  cv::matchTemplate(small_frame, half->second, scores, cv::TM_CCOEFF_NORMED);
  double best = 0;
  cv::Point at;
  cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
  // A deliberately loose floor: shrinking blurs detail, so this score only rules out hopeless
  // frames. Just the single best place is followed up.
  if (best < 0.5) return std::nullopt;
  const cv::Size size = art.size;
  // Doubling a half-size position is inexact, hence four pixels of slack per side: a hit at (100,
  // 50) for a 40x20 template gives a 48x28 window at (196, 96). The intersection keeps the window
  // inside the frame, since OpenCV rejects a region that sticks out.
  const cv::Rect around =
      cv::Rect(at * 2 - cv::Point(4, 4), size + cv::Size(8, 8)) & cv::Rect(0, 0, frame.cols, frame.rows);
  const auto local = Find(frame(around), name);
  if (!local) return std::nullopt;
  // Find answered in the window's coordinates; adding its corner turns that into a frame position.
  return *local + around.tl();
}

}  // namespace

Step Look(std::vector<std::string> targets, std::vector<Nudge> fallback, double wait, bool needs) {
  return {.kind = StepKind::Find,
          .targets = std::move(targets),
          .fallback = std::move(fallback),
          .wait = wait,
          .needs_fallback = needs};
}

Step LookTap(std::vector<std::string> targets, std::vector<Nudge> fallback, double wait, bool needs) {
  Step step = Look(std::move(targets), std::move(fallback), wait, needs);
  step.kind = StepKind::FindTap;
  return step;
}

Step TapIfSeen(std::string name, bool seen) {
  return {.kind = StepKind::TapIf, .targets = {std::move(name)}, .needs_fallback = seen};
}

Step TapPoint(int x, int y) { return {.kind = StepKind::Tap, .point = {x, y}}; }
Step Pause(double seconds) { return {.kind = StepKind::Wait, .wait = seconds}; }
Step SwipeCommand(std::string command) { return {.kind = StepKind::Shell, .command = std::move(command)}; }
Step BackKey() { return {.kind = StepKind::Back}; }
Step BattleLoop() { return {.kind = StepKind::Battle}; }
Step Explore(std::string corner, cv::Point point) {
  return {.kind = StepKind::Explore, .point = point, .command = std::move(corner)};
}

void StoryTest::Play(const std::vector<Step>& steps) {
  looks_.clear();
  for (const Step& step : steps) {
    switch (step.kind) {
      case StepKind::Find:
      case StepKind::FindTap:
        PlayFind(step);
        break;
      // One look, no retry. A wrong guess is recorded without stopping the script, and the tap
      // follows what was really seen.
      case StepKind::TapIf: {
        const auto at = Seen(Screen(), step.targets.front());
        EXPECT_EQ(at.has_value(), step.needs_fallback)
            << step.targets.front() << " on " << game_->ScreenName();
        if (at) Tap(at->x, at->y, 0);
        break;
      }
      case StepKind::Tap:
        Tap(step.point.x, step.point.y, 0);
        break;
      case StepKind::Wait:
        Wait(step.wait);
        break;
      case StepKind::Shell:
        Shell(step.command);
        break;
      case StepKind::Back:
        Back(0);
        break;
      case StepKind::Battle:
        PlayBattle();
        break;
      case StepKind::Explore:
        PlayExplore(step);
        break;
    }
    // A fatal assertion returns only from the helper it is in, so without this check the remaining
    // steps would play on the wrong screen.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

void StoryTest::PlayFind(const Step& step) {
  const std::string wanted = fmt::format("{}", fmt::join(step.targets, ", "));
  for (int look = 1; look <= kLooks; ++look) {
    const cv::Mat frame = Screen();
    // All targets are tried on the same frame, so the earlier one in the list wins when two are
    // visible.
    for (const std::string& target : step.targets) {
      const auto at = Seen(frame, target);
      if (!at) continue;
      looks_.push_back(look);
      EXPECT_EQ(look > 1, step.needs_fallback) << wanted << " seen at look " << look;
      if (step.kind == StepKind::FindTap) Tap(at->x, at->y, 0);
      return;
    }
    // Clearing a prompt uses up one of the looks but skips the fallback, because the frame no
    // longer shows the current screen.
    if (Unblock(frame)) continue;
    for (const Nudge& nudge : step.fallback) Perform(frame, nudge);
    Wait(step.wait);
  }
  FAIL() << kLooks << " looks did not see " << wanted << "; the game shows " << game_->ScreenName();
}

// The fixed forms are tested before the text is taken as a template name. A template that the
// frame does not show is no nudge at all, and no failure.
void StoryTest::Perform(const cv::Mat& frame, const Nudge& nudge) {
  if (const auto* point = std::get_if<cv::Point>(&nudge)) return Tap(point->x, point->y, 0);
  const std::string& step = std::get<std::string>(nudge);
  if (step == "return") return Back(0);
  if (step.rfind("input swipe", 0) == 0) {
    Shell(step);
    return;
  }
  if (const auto at = Seen(frame, step)) Tap(at->x, at->y, 0);
}

bool StoryTest::Unblock(const cv::Mat& frame) {
  for (const char* prompt : {"retry", "retry_blank"}) {
    if (const auto at = Seen(frame, prompt)) {
      Tap(at->x, at->y, 1);
      return true;
    }
  }
  // The engine taps the matched area's top-left corner.
  if (const auto at = Find(frame(kFastForwardProbe), "fastforward_off")) {
    // Find answered inside the probe, so the probe's origin is added back: a result of (50, 50)
    // becomes a tap at (210, 1460).
    Tap(kFastForwardProbe.x + at->x - 30, kFastForwardProbe.y + at->y - 30, 1);
    return true;
  }
  return false;
}

// Battles are fought with the attack button, a phase at a time.
void StoryTest::PlayBattle() {
  for (int turn = 0; turn < 60; ++turn) {
    const cv::Mat frame = Screen();
    if (Unblock(frame)) continue;
    // Tested before the attack button, so the loop leaves without another tap once the talk shows.
    if (Seen(frame, "icanstillgo")) return;
    if (Seen(frame, "combatActive") || Seen(frame, "combatActive_2")) {
      Tap(850, 1100, 3);
    } else {
      Tap(1, 1, 1);
    }
  }
  FAIL() << "the battle never ended in the after-battle talk; the game shows " << game_->ScreenName();
}

// The map search's walk to a position, judged on the map after the same drag.
void StoryTest::PlayExplore(const Step& step) {
  const int(&drag)[4] = CornerDrag(step.command);
  if (!Seen(Screen(), "mapFlag")) Tap(777, 150);
  WalkTo(drag, step.point);
  // The point is a position on the map as the drag leaves it, so the map is opened again and
  // dragged the same way before the marker is read.
  Tap(777, 150);
  Swipe(drag[0], drag[1], drag[2], drag[3]);
  EXPECT_TRUE(MarkerAt(Screen(), step.point)) << "the party is not at " << step.point;
}

}  // namespace tarnell::tests
