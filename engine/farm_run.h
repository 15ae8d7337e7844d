#pragma once
// One farming run: the settings record, the loaded quest, the device
// primitives and the clock, shared by every operation of the engine. Made by
// Factory for each start; lives on the run's worker thread.
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "common/clock.h"
#include "common/fallback_plan.h"
#include "common/farm_config.h"
#include "common/farm_quest.h"
#include "common/geometry.h"
#include "common/log_tail.h"
#include "common/target_pattern.h"
#include "device/device_handle.h"
#include "device/device_primitives.h"
#include "engine/error_count.h"
#include "engine/freeze_window.h"
#include "engine/states.h"
#include "engine/stuck_watchdog.h"
#include "history/lap_recorder.h"

namespace tarnell::engine {

// The watchdog's two verdicts, as a run reports them to whoever listens.
enum class WatchdogEvent {
  Stuck,    // the emulator is restarted once
  Stopped,  // the run ends
};
// Called on the run's worker thread with the event and its ERROR line.
using WatchdogHook = std::function<void(WatchdogEvent, const std::string& line)>;

// What a run needs from outside; tests put the simulated device, a virtual
// clock and a fixed seed here.
struct RunEnvironment {
  std::shared_ptr<common::Clock> clock;
  device::Connector connect;
  std::uint32_t seed = std::random_device{}();
  // Ends the emulator whose executable is at this path, and only that one;
  // how many processes it ended.
  std::function<int(const std::string& emulator_path)> close_emulator = nullptr;
  // Ends the emulator and starts it again (KillAdbAndEmulator, StartEmulator).
  std::function<void(common::FarmConfig&)> restart_emulator = {};
  WatchdogHook on_watchdog = {};
  // Where the laps go; none: no history.
  std::shared_ptr<history::LapRecorder> history = nullptr;
};

// The run's counters at the start of a lap; a lap's row holds what it added to them.
struct LapMarks {
  int battles = 0;
  int chests = 0;
  int relaunches = 0;
  int errors = 0;
};

// The production environment: the system clock and CheckRestartConnectADB.
RunEnvironment ProductionEnvironment();

class FarmRun {
 public:
  FarmRun(std::shared_ptr<common::FarmConfig> setting, RunEnvironment env);
  ~FarmRun();
  FarmRun(const FarmRun&) = delete;
  FarmRun& operator=(const FarmRun&) = delete;

  // --- run entry (run_entry.cpp) ---
  void Farm();

  // --- search with fallback (find_coords.cpp) ---
  // Absent once the stop event is set; after the retry limit the game is
  // relaunched and RestartSignal is thrown.
  std::optional<common::Position> FindCoordsOrElseExecuteFallbackAndWait(
      const common::TargetPattern& targetPattern, const common::FallbackPlan& fallback, double waitTime);

  // --- restart (restart_game.cpp) and sequencing (restartable_sequence.cpp) ---
  [[noreturn]] void restartGame(bool skipScreenShot = false);
  // Runs the steps in order; a RestartSignal beneath starts them again from the first.
  void RestartableSequenceExecution(const std::vector<std::function<void()>>& steps);

  // --- screen state identification (identify.cpp, frozen_check.cpp, revival.cpp) ---
  IdentifyResult IdentifyState();
  // The caller owns the freeze window; `scn` must not be empty.
  std::pair<FreezeWindow, bool> GameFrozenCheck(FreezeWindow window, const cv::Mat& scn);
  void RiseAgainReset(const std::string& reason);

  // --- dungeon lap loop (lap_loop.cpp) and town (town.cpp) ---
  void DungeonFarm();
  void StateInn();
  void StateEoT();
  void StateAcceptRequest(const std::string& request, common::Position pressbias = {0, 0});

  // --- scripted quests (quests/quest_farm.cpp) ---
  void QuestFarm();

  // --- the stay in a dungeon (dungeon_stay.cpp, combat.cpp, chest.cpp, map_search.cpp, map_walk.cpp) ---
  void StateDungeon(std::vector<common::TargetInfo>& targetInfoList);
  void StateCombat();
  bool doubleConfirmCastSpell();
  std::optional<DungeonState> StateChest();
  // Serves the first target of the (non-empty) list and removes it when done.
  std::optional<DungeonState> StateSearch(double waitTimer, std::vector<common::TargetInfo>& targetInfoList);
  std::optional<common::Position> StateMap_FindSwipeClick(const common::TargetInfo& targetInfo);
  std::optional<DungeonState> StateMoving_CheckFrozen();

  // --- shared services (farm_run.cpp) ---
  common::FarmConfig& setting() { return *setting_; }
  common::FarmQuest& quest() { return quest_; }
  device::DevicePrimitives& device() { return device_; }
  common::Clock& clock() { return *clock_; }
  std::mt19937& random() { return random_; }
  bool StopRequested() const;
  // Taps "retry" or "retry_blank" when visible and logs it; false when neither shows.
  bool TapRetry(const cv::Mat& image);
  // At most once per run, and only when the record has one.
  void CallFinishingCallback();
  // --- a run left alone (unattended_run.cpp) ---
  // Every completed lap of a dungeon or a scripted quest: logs its summary,
  // counts it, and the watchdog starts over.
  void LapDone(const std::string& summary);
  // At the top of a lap: true once a stop condition is reached, after its
  // line, its notification and the after-run action.
  bool EndedByStopCondition();
  // Hands a notification to the controller; never waits for its sending.
  void Notify(const std::string& title, const std::string& message);

  // --- the lap history (run_history.cpp) ---
  // A lap begins: its row counts battles, chests, relaunches and errors from here.
  void BeginLap();
  // The lap from `start` to `end` (the summary's lap time) under the
  // summary's name for the target; `gold` for a "7000G" lap.
  void RecordLap(const std::string& name, double start, double end, int gold = 0);

 private:
  struct PassOutcome;

  // find_coords.cpp
  void PerformFallback(const common::FallbackPlan& plan, const cv::Mat& image);
  // identify.cpp
  PassOutcome IdentifyPass(int c);
  // The end of a pass that recognised nothing: the game restart at the last
  // pass, else three taps on the corner.
  PassOutcome EndUnrecognisedPass(int c);
  // True when an answer asks for a fresh identification.
  bool AnswerDialogs(const cv::Mat& image);
  void SteerKarma(const cv::Mat& image);
  void WarnBlackScreen(const cv::Mat& image, int c);
  // lap_loop.cpp
  void EndLap();
  // restart_game.cpp
  void SavePreRestartScreenshot();
  // The game's launch component; absent when the device gives no answer.
  std::optional<std::string> ResolveLaunchComponent();
  // screen_size_check.cpp: one ERROR when the device's screen is not 900 x 1600 portrait.
  void CheckScreenSize();
  // run_history.cpp
  LapMarks CurrentMarks() const;
  void RecordRunStart();
  void RecordRunEnd(history::RunEnding ending);
  // error_dump.cpp: the last captures and log lines into logs/dump_<time>/,
  // when there is a capture to show.
  void SaveErrorDump();
  // unattended_run.cpp
  void RunAfterRunAction();
  // stuck_watchdog_wiring.cpp: acts on a verdict of the watchdog; throws
  // RunStopSignal when it ends the run.
  void Act(const StuckWatchdog::Verdict& verdict);

  std::shared_ptr<common::FarmConfig> setting_;
  common::FarmQuest quest_;
  std::shared_ptr<common::Clock> clock_;
  device::DevicePrimitives device_;
  std::mt19937 random_;
  std::function<int(const std::string&)> close_emulator_;
  bool finished_ = false;
  // The run's own share of the log, for the dumps.
  std::shared_ptr<common::LogTail> log_tail_;
  StuckWatchdog watchdog_;
  std::function<void(common::FarmConfig&)> restart_emulator_;
  WatchdogHook on_watchdog_;
  std::shared_ptr<history::LapRecorder> history_;
  std::shared_ptr<ErrorCount> errors_;
  // Game relaunches of this run (restart_game.cpp).
  int relaunches_ = 0;
  LapMarks lap_marks_;
};

}  // namespace tarnell::engine
