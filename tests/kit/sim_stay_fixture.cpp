/*
 * Builds an in-process run on the simulated game and gives tests ways to watch and steer it. The
 * game, the device and the timed log can share one virtual clock, so logged times compare directly
 * with the run's own. The log helpers register an output when constructed and remove it when
 * destroyed, so they must exist before the lines they are to see are written.
 */
#include "tests/kit/sim_stay_fixture.h"

#include <mutex>

#include "common/quest_catalogue.h"
#include "common/run_signals.h"

namespace tarnell::tests {
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;

SimStay::SimStay(SimOptions options, const std::string& quest, std::uint32_t seed,
                 const DeviceWrapper& wrap) {
  game = std::make_shared<SimGame>(clock, std::move(options));
  config->options.farmtarget = quest;
  config->run.forcestoping = std::make_shared<StopEvent>();
  std::shared_ptr<DeviceHandle> device = std::make_shared<SimDevice>(game, clock);
  if (wrap) device = wrap(device);
  // The lambda holds the device by value and returns the same one on every connect, so a reconnect
  // meets the same game and its record.
  RunEnvironment env{clock, [device](FarmConfig&) -> std::shared_ptr<DeviceHandle> { return device; }, seed};
  run = std::make_unique<FarmRun>(config, env);
  config->run.adbdevice = env.connect(*config);
  // LoadQuest reads the config, so farmtarget has to be set before this.
  run->quest() = LoadQuest(*config);
}

class TimedLog::Output final : public LogOutput {
 public:
  explicit Output(std::shared_ptr<Clock> clock)
      : LogOutput(LogLevel::Debug, MessageLayout), clock_(std::move(clock)) {}
  std::vector<Line> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  void Write(const std::string& text, const LogRecord& record) override {
    std::lock_guard lock(mutex_);
    // The time is taken under the lock, so lines are stored in the order their times were read.
    lines_.push_back({clock_->Now(), record.level, record.summary, text});
  }

 private:
  std::shared_ptr<Clock> clock_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

TimedLog::TimedLog(std::shared_ptr<Clock> clock) : output_(std::make_shared<Output>(std::move(clock))) {
  AddLogOutput(output_);
}
TimedLog::~TimedLog() { RemoveLogOutput(output_); }

std::vector<TimedLog::Line> TimedLog::Lines() const { return output_->Lines(); }

std::vector<std::string> TimedLog::Messages() const {
  std::vector<std::string> out;
  for (const Line& line : Lines()) out.push_back(line.message);
  return out;
}

std::vector<std::string> TimedLog::StartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const Line& line : Lines()) {
    if (line.message.starts_with(prefix)) out.push_back(line.message);
  }
  return out;
}

int TimedLog::Count(const std::string& message) const {
  int n = 0;
  for (const Line& line : Lines()) n += line.message == message;
  return n;
}

std::optional<double> TimedLog::TimeOf(const std::string& message, double from) const {
  for (const Line& line : Lines()) {
    // With lines at 3 and 8 equal to the message, a `from` of 5 gives 8; a line exactly at `from`
    // counts too.
    if (line.time >= from && line.message == message) return line.time;
  }
  return std::nullopt;
}

class StopWhenLogged::Output final : public LogOutput {
 public:
  Output(std::shared_ptr<StopEvent> stop, std::string prefix, int count)
      : LogOutput(LogLevel::Debug, MessageLayout),
        stop_(std::move(stop)),
        prefix_(std::move(prefix)),
        left_(count) {}

 protected:
  void Write(const std::string& text, const LogRecord&) override {
    // Only matching lines count down. With a count of 2 the second match reaches 0 and sets the
    // event; later ones go below 0 and do not set it again.
    if (text.starts_with(prefix_) && --left_ == 0) stop_->Set();
  }

 private:
  std::shared_ptr<StopEvent> stop_;
  std::string prefix_;
  int left_;
};

StopWhenLogged::StopWhenLogged(std::shared_ptr<StopEvent> stop, std::string prefix, int count)
    : output_(std::make_shared<Output>(std::move(stop), std::move(prefix), count)) {
  AddLogOutput(output_);
}
StopWhenLogged::~StopWhenLogged() { RemoveLogOutput(output_); }

SimOptions Quiet(const std::string& start_dungeon) {
  SimOptions options;
  options.start_dungeon = start_dungeon;
  options.encounter_rate = 0;
  options.sp_shortage_rate = 0;
  options.chest_fear_rate = 0;
  return options;
}

std::optional<DungeonState> WalkOnce(SimStay& stay, const TargetInfo& target) {
  stay.run->device().Press(Position{777, 150});
  // The map gets this second plus up to ten waits of 0.5 s, 6 s in all; the search below runs even
  // if it never shows.
  stay.run->device().Sleep(1);
  // A slow device shows the map later.
  for (int i = 0; i < 10 && stay.game->ScreenName() != "map"; ++i) stay.run->device().Sleep(0.5);
  // The search gets a list of its own, so what it removes there leaves the caller's target as it
  // was.
  std::vector<TargetInfo> targets = {target};
  return stay.run->StateSearch(stay.Now(), targets);
}

}  // namespace tarnell::tests
