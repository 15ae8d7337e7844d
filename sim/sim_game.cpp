// The facade: commands in, captures out, time moved forward in between.
#include "sim/sim_game.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "common/png_codec.h"
#include "sim/sim_state.h"

namespace tarnell::sim {
using namespace tarnell::common;

// The initializers read the member `options`, not the moved-from `options_in`, so `options` must
// be declared before `random`. A known start scene wins over a start dungeon; when neither name is
// found, the party starts in town.
State::State(std::shared_ptr<Clock> clock_in, SimOptions options_in)
    : clock(std::move(clock_in)), options(std::move(options_in)), random(options.seed) {
  start_time = time = clock->Now();
  revivals_left = options.revivals;
  fast_forward_on = !options.fast_forward_off_at_launch;
  fired.assign(options.faults.size(), false);
  if (FindScene(options.start_scene)) {
    GoTo(options.start_scene);
  } else if (FindDungeon(options.start_dungeon)) {
    EnterDungeon(options.start_dungeon);
  } else {
    Show(Screen::Town);
  }
}

// Gives the earliest moment at which something happens without input, or `kNever`. The warden
// counts only while the party stands still in a dungeon with no overlay open; otherwise its time
// may pass and it comes later.
double State::NextTimedEvent() const {
  double next = std::min({walk.next_step, splash_until, scene_until});
  if (battle && battle->stage == BattleStage::Resolving) next = std::min(next, battle->resolve_until);
  if (screen == Screen::Dungeon && overlay == Overlay::None && walk.path.empty())
    next = std::min(next, warden_at);
  return next;
}

// Runs one due event per call; when several are due, the order of the tests decides and the rest
// wait for the next round of `Advance`. A handler has to move or clear its own time, or that loop
// would never end.
void State::RunTimedEvent() {
  if (walk.next_step <= time) return Step();
  if (splash_until <= time) {
    splash_until = kNever;
    return Show(Screen::Title);
  }
  // `scene_until` may be finite only while the scene shown has an `elapse`, which is dereferenced
  // unchecked.
  if (scene_until <= time) return Follow(*scene->elapse);
  if (battle && battle->stage == BattleStage::Resolving && battle->resolve_until <= time)
    return ResolvePhase();
  // No screen test is needed: with nothing else due, `NextTimedEvent` can only have offered the
  // warden, and it has checked the screen.
  if (warden_at <= time) {
    warden_at = kNever;
    warden_done = true;
    StartBattle("shrineWarden", Between(options.battle_phases_min, options.battle_phases_max));
  }
}

// Inputs and timed events run in the order of their times, so a tap lands on
// the screen the game shows at its landing time.
void State::Advance(double now) {
  while (true) {
    const double timed = NextTimedEvent();
    const double input = inputs.empty() ? kNever : inputs.front().landing;
    const double next = std::min(timed, input);
    if (next > now) break;
    // An overdue event runs at the present time, never back in the past: a warden due at 100 whose
    // party walks until 103 appears at 103.
    time = std::max(time, next);
    // On a tie the input goes first. Only the front of the queue is looked at, so an input that
    // jitter lets land early still waits for those received before it.
    if (input <= timed) {
      // Copied, because `pop_front` destroys the queued string. Input to a frozen game is taken
      // off the queue as well, so it is not replayed later.
      const std::string command = inputs.front().command;
      inputs.pop_front();
      if (!frozen) ApplyInput(command);
    } else {
      RunTimedEvent();
    }
  }
  time = std::max(time, now);
}

double State::LockCursorX(double at) const {
  // A triangle wave: with a period of 1.6, 0.4 s into the sweep gives 450, 0.8 s gives 900 and 1.2
  // s gives 450 again.
  const double p = options.lock_period;
  // Counted from the game's start: epoch seconds would cost the fraction its precision.
  double u = std::fmod(at - start_time - (chest ? chest->lock_phase : 0), p);
  // `fmod` keeps the sign of its first argument, so a time before the chest's phase comes out
  // negative.
  if (u < 0) u += p;
  const double wave = u < p / 2 ? 2 * u / p : 2 - 2 * u / p;
  return wave * 900;
}

namespace {

std::string ResolveActivity(const std::string& package) {
  if (package != kSimGamePackage) return "No activity found\n";
  return fmt::format("priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=true\n{}\n",
                     kSimGameActivity);
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

struct SimGame::Impl {
  sim::State state;
  Impl(std::shared_ptr<Clock> clock, SimOptions options) : state(std::move(clock), std::move(options)) {}

  // Expects the caller to hold the lock and to have called `Advance`, since `s.time` is used as
  // the present.
  std::string Answer(const std::string& command) {
    using sim::StartsWith;
    sim::State& s = state;
    if (command == "date +%s.%N") return fmt::format("{:.9f}\n", s.time);
    if (command == "wm size")
      return fmt::format("Physical size: {}x{}\n", s.options.screen_width, s.options.screen_height);
    if (StartsWith(command, "input ")) {
      // No draw without jitter, so a seed plays the same game whether or not the option exists.
      s.input_delay =
          s.options.input_latency + (s.options.input_jitter > 0 ? s.Chance() * s.options.input_jitter : 0);
      // The reaction time delays only the effect: with latency 0.25 and reaction 0.5, a tap
      // received at 10 answers at 10.25 and acts at 10.75.
      s.inputs.push_back({s.time + s.input_delay + s.options.input_reaction, command});
      return "";
    }
    if (StartsWith(command, "cmd package resolve-activity --brief ")) {
      return sim::ResolveActivity(
          command.substr(std::string("cmd package resolve-activity --brief ").size()));
    }
    if (StartsWith(command, "am force-stop ")) {
      if (command.substr(14) == kSimGamePackage) s.ForceStop();
      return "";
    }
    if (StartsWith(command, "am start -n ")) {
      const std::string component = command.substr(12);
      if (component != kSimGameActivity) {
        return fmt::format("Error: Activity class {{{}}} does not exist.\n", component);
      }
      // Starting a game that is already running changes nothing; only from the home screen does it
      // launch.
      if (s.screen != sim::Screen::Home) {
        return "Warning: Activity not started, its current task has been brought to the front\n";
      }
      s.Launch();
      return fmt::format("Starting: Intent {{ cmp={} }}\n", component);
    }
    return fmt::format("/system/bin/sh: {}: inaccessible or not found\n",
                       command.substr(0, command.find(' ')));
  }
};

SimGame::SimGame(std::shared_ptr<Clock> clock, SimOptions options)
    : impl_(std::make_unique<Impl>(std::move(clock), std::move(options))) {}
SimGame::~SimGame() = default;

SimShellReply SimGame::Shell(const std::string& command) {
  sim::State& s = impl_->state;
  SimShellReply reply;
  double landing = 0;
  {
    std::lock_guard lock(s.mutex);
    s.Advance(s.clock->Now());
    s.record.commands.push_back(command);
    if (s.CommandFaults(reply.transport)) return reply;
    reply.output = impl_->Answer(command);
    if (command.rfind("input ", 0) != 0) return reply;
    // Read under the lock, as another thread's input may overwrite `input_delay`. The lock is then
    // released for the sleep, so captures can go on meanwhile.
    landing = s.input_delay;
  }
  // Like the device's input command, the answer comes once the input has landed.
  s.clock->Sleep(landing);
  std::lock_guard lock(s.mutex);
  s.Advance(s.clock->Now());
  return reply;
}

SimCaptureReply SimGame::Capture(int png_level) {
  return Capture([png_level](const cv::Mat& bgr) { return EncodePng(bgr, png_level); });
}

SimCaptureReply SimGame::Capture(const SimFrameEncoder& encode) {
  sim::State& s = impl_->state;
  std::lock_guard lock(s.mutex);
  s.Advance(s.clock->Now());
  ++s.record.captures;
  SimCaptureReply reply;
  if (s.time < s.gone_until) {
    reply.transport = SimTransport::Gone;
    return reply;
  }
  s.CaptureFaults();
  if (const auto death = s.DeathFault()) {
    reply.transport = *death;
    return reply;
  }
  // Copying a `cv::Mat` shares its pixels, so a step that wrote into `frame` in place would also
  // change the frozen picture.
  cv::Mat frame = s.frozen ? s.frozen_frame : s.Paint();
  if (s.options.screen_width > s.options.screen_height)
    cv::rotate(frame, frame, cv::ROTATE_90_COUNTERCLOCKWISE);
  if (frame.cols != s.options.screen_width || frame.rows != s.options.screen_height)
    cv::resize(frame, frame, {s.options.screen_width, s.options.screen_height});
  // Counted down once per capture, which makes `times=2` spoil two captures in a row.
  if (s.capture_fault_left > 0) {
    --s.capture_fault_left;
    switch (s.capture_fault) {
      case FaultKind::Landscape:
        cv::rotate(frame, frame, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
      case FaultKind::WrongSize:
        cv::resize(frame, frame, {720, 1280});
        break;
      case FaultKind::Corrupt:
        reply.bytes.assign(4096, 0);
        // Drawn from the seeded generator, so the bytes repeat with the seed, but the draws also
        // advance it.
        for (auto& byte : reply.bytes) byte = static_cast<std::uint8_t>(s.random());
        return reply;
      case FaultKind::Empty:
        return reply;
      default:
        break;
    }
  }
  reply.bytes = encode(frame);
  return reply;
}

cv::Mat SimGame::Render() {
  sim::State& s = impl_->state;
  std::lock_guard lock(s.mutex);
  s.Advance(s.clock->Now());
  // Cloned because the caller uses the picture after the lock is released.
  return s.frozen ? s.frozen_frame.clone() : s.Paint();
}

std::string SimGame::ScreenName() {
  sim::State& s = impl_->state;
  std::lock_guard lock(s.mutex);
  s.Advance(s.clock->Now());
  return s.screen == sim::Screen::Scene ? s.scene->name : sim::ScreenLabel(s.screen);
}

std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (const sim::Scene& scene : sim::Scenes()) names.push_back(scene.name);
  return names;
}

bool SimGame::Online() {
  sim::State& s = impl_->state;
  std::lock_guard lock(s.mutex);
  s.Advance(s.clock->Now());
  // Time faults fire before the test, so a device that goes away just now is already reported as
  // offline.
  s.FireDue(FaultTrigger::Time, 0);
  return s.time >= s.gone_until;
}

double SimGame::LockCursorX(double time) {
  sim::State& s = impl_->state;
  std::lock_guard lock(s.mutex);
  // No `Advance` here: the position is computed for whatever time is asked, with the phase of the
  // present chest.
  return s.LockCursorX(time);
}

void SimGame::Arm(const std::vector<FaultEvent>& faults) {
  sim::State& s = impl_->state;
  std::lock_guard lock(s.mutex);
  // Brings the game up to the present first, so that what happened before this call does not count
  // towards the new triggers.
  s.Advance(s.clock->Now());
  s.Arm(faults);
}

SimRecord SimGame::Record() {
  sim::State& s = impl_->state;
  std::lock_guard lock(s.mutex);
  s.Advance(s.clock->Now());
  return s.record;
}

}  // namespace tarnell::sim
