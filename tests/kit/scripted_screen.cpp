/*
 * Plays a device whose screen the test sets: shell commands are recorded with the clock's time and
 * get canned answers, and captures are composed from the current state and encoded as PNG. One
 * mutex guards that state, and hooks run with it released. A hook is called after its command or
 * capture is counted but before the answer is made, so a screen change it makes already shows in
 * that same capture.
 */
#include "tests/kit/scripted_screen.h"

#include <algorithm>
#include <stdexcept>

#include "common/png_codec.h"
#include "engine/game_package.h"
#include "sim/template_art.h"

namespace tarnell::tests {
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;

namespace {

constexpr int kLeft = 20;
constexpr int kTop = 40;
constexpr int kRowHeight = 90;
const cv::Scalar kBackground{70, 70, 70};

// Row 2 starts at (20, 40 + 2 * 90) = (20, 220). The step is fixed, so a sprite taller than 90 is
// partly covered by the next row's.
cv::Point TopLeftOf(std::size_t row) { return {kLeft, kTop + static_cast<int>(row) * kRowHeight}; }

}  // namespace

ScriptedScreen::ScriptedScreen(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

void ScriptedScreen::Show(std::vector<std::string> names) {
  std::lock_guard lock(mutex_);
  names_ = std::move(names);
}

void ScriptedScreen::ShowFastForwardOff(bool off) {
  std::lock_guard lock(mutex_);
  fast_forward_off_ = off;
}

void ScriptedScreen::ShowShapeFor(cv::Size size, int count) {
  std::lock_guard lock(mutex_);
  odd_size_ = size;
  odd_count_ = count;
}

void ScriptedScreen::OnCommand(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

void ScriptedScreen::OnCapture(std::function<void(int)> hook) {
  std::lock_guard lock(mutex_);
  capture_hook_ = std::move(hook);
}

cv::Mat ScriptedScreen::Compose(const std::vector<std::string>& names, bool fast_forward_off) {
  cv::Mat frame(1600, 900, CV_8UC3, kBackground);
  if (fast_forward_off) {
    const cv::Mat& sprite = Sprite("fastforward_off");
    sprite.copyTo(frame(cv::Rect({kFastForwardCorner.x, kFastForwardCorner.y}, sprite.size())));
  }
  for (std::size_t row = 0; row < names.size(); ++row) {
    const cv::Mat& sprite = Sprite(names[row]);
    // A sprite of the frame's full height is a whole screen and goes in the corner; placed at a
    // row it would run past the bottom edge.
    const cv::Point at = sprite.rows == frame.rows ? cv::Point{0, 0} : TopLeftOf(row);
    sprite.copyTo(frame(cv::Rect(at, sprite.size())));
  }
  return frame;
}

Position ScriptedScreen::PlaceOf(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = std::ranges::find(names_, name);
  if (it == names_.end()) throw std::invalid_argument(name + " is not on the screen");
  // A name listed twice gives its first row. A 60 x 40 sprite in row 1 yields (20 + 30, 130 + 20)
  // = (50, 150).
  const cv::Point at = TopLeftOf(it - names_.begin());
  const cv::Mat& sprite = Sprite(name);
  return {at.x + sprite.cols / 2, at.y + sprite.rows / 2};
}

std::vector<TimedCommand> ScriptedScreen::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

std::vector<std::string> ScriptedScreen::CommandsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const TimedCommand& c : Commands()) {
    if (c.command.starts_with(prefix)) found.push_back(c.command);
  }
  return found;
}

int ScriptedScreen::Captures() const {
  std::lock_guard lock(mutex_);
  return captures_;
}

std::string ScriptedScreen::Shell(const std::string& command, std::chrono::milliseconds) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(mutex_);
    commands_.push_back({clock_->Now(), command});
    // Copied to be called after unlocking: a hook that calls Show() takes this non-recursive mutex
    // again.
    hook = hook_;
  }
  if (hook) hook(command);
  if (command.starts_with("cmd package resolve-activity")) {
    return std::string("priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=true\n") +
           kGamePackage + "/.MainActivity\n";
  }
  if (command.starts_with("am start")) return std::string("Starting: Intent { cmp=") + kGamePackage + " }\n";
  return "";
}

std::vector<std::uint8_t> ScriptedScreen::ScreenCapture() {
  std::function<void(int)> hook;
  int number = 0;
  {
    std::lock_guard lock(mutex_);
    number = ++captures_;
    hook = capture_hook_;
  }
  if (hook) hook(number);
  cv::Mat frame;
  {
    std::lock_guard lock(mutex_);
    // After ShowShapeFor(size, 2) two captures are plain frames of that size, then the named
    // sprites return.
    if (odd_count_ > 0) {
      --odd_count_;
      frame = cv::Mat(odd_size_, CV_8UC3, kBackground);
    } else {
      frame = Compose(names_, fast_forward_off_);
    }
  }
  return EncodePng(frame, 1);
}

}  // namespace tarnell::tests
