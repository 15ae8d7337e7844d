#pragma once
// The watchdog over what a game relaunch cannot cure: fed the run's
// relaunches, failed reconnects, completed laps and what the captures showed,
// all on the run's clock. Three relaunches within 30 minutes with no lap
// completed ask for one emulator restart; three more with still no lap end
// the run. Either verdict names the likeliest cause from what was seen.
#include <deque>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace tarnell::engine {

// What a capture showed, as far as the watchdog cares.
struct CaptureLook {
  bool landscape = false;
  bool black = false;
  // A small grey copy for telling screens apart; empty for a landscape frame.
  cv::Mat thumbnail;
};
CaptureLook LookOf(const cv::Mat& frame);

enum class StuckCause { Landscape, Black, SameScreen, NoConnection, Unknown };

class StuckWatchdog {
 public:
  static constexpr int kRelaunches = 3;
  static constexpr double kWindowSeconds = 30 * 60;

  enum class Action { None, RestartEmulator, StopRun };
  struct Verdict {
    Action action = Action::None;
    StuckCause cause = StuckCause::Unknown;
  };

  void Captured(CaptureLook look);
  void LapCompleted();
  // A game relaunch about to happen, or a reconnect that gave no device: a
  // recovery that has not (yet) cured the run.
  Verdict Relaunched(double now);
  Verdict ConnectFailed(double now);

 private:
  struct Tally {
    int captures = 0, landscape = 0, black = 0;
  };
  struct Recovery {
    double time = 0;
    bool connect_failed = false;
    cv::Mat screen_before;  // the last capture before it, when it was portrait
    Tally after;            // the captures after it, until the next recovery
  };

  Verdict Recovered(double now, bool connect_failed);
  StuckCause CauseOf() const;

  std::deque<Recovery> recoveries_;
  cv::Mat last_screen_;
  // Set once the emulator was restarted for the cause; counts the recoveries since.
  std::optional<StuckCause> restarted_for_;
  int since_restart_ = 0;
};

// The ERROR line of a verdict that acts; `endpoint` is "127.0.0.1:<port>".
std::string StuckLine(const StuckWatchdog::Verdict& verdict, const std::string& endpoint);

}  // namespace tarnell::engine
