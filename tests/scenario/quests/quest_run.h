#pragma once
// A whole run of a scripted quest on the simulated game, in-process on the
// virtual clock: Farm() from the connection to the finishing callback.
#include <memory>
#include <string>
#include <vector>

#include "tests/kit/sim_stay_fixture.h"

namespace tarnell::tests {

struct QuestRun {
  QuestRun(const std::string& quest, sim::SimOptions options);

  // Runs Farm until the run ends; the record of what the game went through.
  sim::SimRecord Farm();
  std::vector<TimedLog::Line> Summaries() const;
  // For each summary line, the seconds since its lap's first step: the first
  // `first_step` line after the summary before it.
  std::vector<double> LapSeconds(const std::string& first_step) const;
  // ERROR lines; a template name that resolves to no file on this file system gives one.
  std::vector<std::string> Errors() const;
  // Shell commands from the first one starting with `prefix` on (all when none does).
  std::vector<std::string> CommandsFrom(const sim::SimRecord& record, const std::string& prefix) const;
  // Messages logged before the first one beginning with `prefix` (all when none does): a lap
  // that a stop cut short runs out without acting, and its lines are left out so.
  std::vector<std::string> MessagesBefore(const std::string& prefix) const;

  std::shared_ptr<sim::VirtualClock> clock = std::make_shared<sim::VirtualClock>();
  std::shared_ptr<sim::SimGame> game;
  std::shared_ptr<common::FarmConfig> setting = std::make_shared<common::FarmConfig>();
  TimedLog log{clock};
  int finished = 0;                // calls of the finishing callback
  engine::FarmRun* run = nullptr;  // the run while Farm() runs, for looks at its quest record on the way
  std::shared_ptr<history::LapRecorder> history;  // where the run's laps go; none by default
};

// Quiet options (no chance events) starting at a story scene.
sim::SimOptions AtScene(const std::string& scene);

}  // namespace tarnell::tests
