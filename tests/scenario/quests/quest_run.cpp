/*
 * Builds a farm run around a simulated game and device that share one virtual clock, and reads the
 * outcome afterwards. The constructor prepares the settings; a test may change them and set the
 * history until it calls Farm, which blocks until the run ends. The query methods then filter the
 * collected log or the returned record and change nothing.
 */
#include "tests/scenario/quests/quest_run.h"

#include <algorithm>

namespace tarnell::tests {
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;

QuestRun::QuestRun(const std::string& quest, SimOptions options)
    : game(std::make_shared<SimGame>(clock, std::move(options))) {
  setting->options.farmtarget = quest;
  setting->options.farmtarget_text = quest;
  setting->run.forcestoping = std::make_shared<StopEvent>();
  // Captures this object's address, so a QuestRun must stay where it is while its settings are in
  // use.
  setting->run.finishingcallback = [this] { ++finished; };
}

SimRecord QuestRun::Farm() {
  auto device = std::make_shared<SimDevice>(game, clock);
  RunEnvironment env{clock, [device](FarmConfig&) -> std::shared_ptr<DeviceHandle> { return device; }, 5};
  env.history = history;
  FarmRun run(setting, std::move(env));
  // Points to a local of this function, hence the reset once the run is over.
  this->run = &run;
  run.Farm();
  this->run = nullptr;
  return game->Record();
}

std::vector<TimedLog::Line> QuestRun::Summaries() const {
  std::vector<TimedLog::Line> summaries;
  for (const TimedLog::Line& line : log.Lines())
    if (line.summary) summaries.push_back(line);
  return summaries;
}

std::vector<double> QuestRun::LapSeconds(const std::string& first_step) const {
  std::vector<double> seconds;
  double from = 0;
  for (const TimedLog::Line& summary : Summaries()) {
    const auto start = log.TimeOf(first_step, from);
    // -1 marks a lap whose first step was not logged. With first steps at 10 and 115 and summaries
    // at 110 and 200 the result is 100 and 85.
    seconds.push_back(start ? summary.time - *start : -1);
    from = summary.time;
  }
  return seconds;
}

std::vector<std::string> QuestRun::Errors() const {
  std::vector<std::string> errors;
  for (const TimedLog::Line& line : log.Lines())
    if (line.level == LogLevel::Error) errors.push_back(line.message);
  return errors;
}

std::vector<std::string> QuestRun::CommandsFrom(const SimRecord& record, const std::string& prefix) const {
  const auto first =
      std::ranges::find_if(record.commands, [&](const std::string& c) { return c.starts_with(prefix); });
  return {first == record.commands.end() ? record.commands.begin() : first, record.commands.end()};
}

std::vector<std::string> QuestRun::MessagesBefore(const std::string& prefix) const {
  const std::vector<std::string> all = log.Messages();
  const auto end = std::ranges::find_if(all, [&](const std::string& m) { return m.starts_with(prefix); });
  return {all.begin(), end};
}

SimOptions AtScene(const std::string& scene) {
  SimOptions options = Quiet("");
  options.start_scene = scene;
  return options;
}

}  // namespace tarnell::tests
