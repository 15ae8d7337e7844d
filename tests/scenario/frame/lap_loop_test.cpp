/*
 * Runs the whole farm loop on a simulated game and checks the lap's states, its summary, the rest
 * rule and the progress reports. Farm would go on from lap to lap, so each test picks a log record
 * at which a log output sets the stop event; the run then winds down and calls its finishing
 * callback. That output also notes the virtual time of each record, from which the lap time is
 * checked.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "common/log_output.h"
#include "sim/sim_device.h"
#include "sim/sim_game.h"
#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Sets the run's stop event at the first record the predicate accepts, and
// notes the virtual time of every record.
class StopOnRecord final : public LogOutput {
 public:
  StopOnRecord(std::shared_ptr<Clock> clock, std::shared_ptr<StopEvent> stop,
               std::function<bool(const LogRecord&)> predicate)
      : LogOutput(LogLevel::Info, MessageLayout),
        clock_(std::move(clock)),
        stop_(std::move(stop)),
        predicate_(std::move(predicate)) {}

  // Virtual times of the records with this message, in order.
  std::vector<double> TimesOf(const std::string& message) const {
    // Write fills the same list from whichever thread logs, so reading takes the lock too; the
    // mutex is mutable to let a const method do so.
    std::lock_guard lock(mutex_);
    std::vector<double> times;
    for (const auto& [time, text] : seen_) {
      if (text == message) times.push_back(time);
    }
    return times;
  }

 protected:
  void Write(const std::string&, const LogRecord& record) override {
    std::lock_guard lock(mutex_);
    seen_.emplace_back(clock_->Now(), record.message);
    // The predicate runs with the lock held and must not call TimesOf on the same object, which
    // would lock the mutex twice. The stop is set before the logging call returns, so the run can
    // see it at its next check.
    if (predicate_(record)) stop_->Set();
  }

 private:
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<StopEvent> stop_;
  std::function<bool(const LogRecord&)> predicate_;
  mutable std::mutex mutex_;
  std::vector<std::pair<double, std::string>> seen_;
};

// A whole run of the lap loop on the simulated game, stopped by a log line.
struct SimLaps {
  explicit SimLaps(std::function<bool(const LogRecord&)> stop_when, SimOptions options = {}) {
    game = std::make_shared<SimGame>(clock, options);
    auto device = std::make_shared<SimDevice>(game, clock);
    setting->options.farmtarget = "mossyCellar";
    setting->options.farmtarget_text = "苔藓地窖(模拟)";
    setting->run.forcestoping = std::make_shared<StopEvent>();
    setting->run.msgqueue = std::make_shared<MessageQueue>();
    // The callback keeps a pointer to this object, so a SimLaps must stay where it was made and
    // outlive its run.
    setting->run.finishingcallback = [this] { ++callbacks; };
    // Has to follow the creation of the stop event: the stopper takes a copy of that pointer, and
    // one taken earlier would not be the event the run looks at.
    stopper = std::make_shared<StopOnRecord>(clock, setting->run.forcestoping, std::move(stop_when));
    AddLogOutput(stopper);
    run = std::make_unique<FarmRun>(setting,
                                    RunEnvironment{clock, [device](FarmConfig&) { return device; }, 7});
  }
  // Outputs are registered outside this object, so the stopper has to be taken off here or it
  // would go on receiving the records of later tests.
  ~SimLaps() { RemoveLogOutput(stopper); }

  std::vector<std::string> Summaries() const {
    std::vector<std::string> texts;
    for (const LogRecord& r : log.Records()) {
      if (r.summary) texts.push_back(r.message);
    }
    return texts;
  }

  WorkFolder folder;
  LogCapture log;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::shared_ptr<SimGame> game;
  std::shared_ptr<FarmConfig> setting = std::make_shared<FarmConfig>();
  std::shared_ptr<StopOnRecord> stopper;
  std::unique_ptr<FarmRun> run;
  int callbacks = 0;
};

// Rounds to two places and drops a last zero but keeps one decimal, as the summary line does:
// 75.50 becomes "75.5", 60.00 becomes "60.0" and 0.25 stays.
std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  if (s.ends_with("0")) s.pop_back();
  if (s.ends_with("0") && !s.ends_with(".0")) s.pop_back();
  return s;
}

// The possible outcomes of the rest decision at the inn. Each arrival logs one of them, so their
// times serve as arrival times.
const char* const kRestLines[] = {"因为没有遇到战斗或宝箱, 跳过恢复", "因为面板设置, 跳过恢复",
                                  "还有许多地下城要刷. 面具男, 现在还不能休息哦.", "休息时间到!"};

// A lap without chance events: the quest's chest, its stairs and its way out.
SimOptions QuietLap() {
  SimOptions options;
  options.encounter_rate = 0;
  options.chest_fear_rate = 0;
  options.sp_shortage_rate = 0;
  return options;
}

TEST(DungeonFarm, ALapFromInnToInnThroughTheEdgeOfTownAndItsSummary) {
  // The summary is written at the second arrival at the inn, so stopping there gives one full lap
  // plus the start of the next.
  SimLaps laps([](const LogRecord& r) { return r.summary; }, QuietLap());
  laps.run->Farm();

  EXPECT_EQ(laps.game->Record().laps, 1);
  EXPECT_EQ(laps.callbacks, 1);
  EXPECT_EQ(laps.log.Messages().back(), "即将停止脚本...");
  const auto lines = laps.log.Messages();
  const std::vector<std::string> states{
      "当前状态: None",          "下一状态: State.Inn", "当前状态: State.Inn", "当前状态: State.EoT",
      "当前状态: State.Dungeon", "当前状态: None",      "下一状态: State.Inn", "当前状态: State.Inn"};
  std::vector<std::string> seen;
  for (const std::string& line : lines) {
    if (line.starts_with("当前状态: ") || line.starts_with("下一状态: ")) seen.push_back(line);
  }
  EXPECT_EQ(seen, states);

  // The first arrival starts the lap clock and decides on a rest at once; so does the second.
  std::vector<double> arrivals;
  for (const char* line : kRestLines) {
    for (double t : laps.stopper->TimesOf(line)) arrivals.push_back(t);
  }
  // The times were gathered line by line, and the two arrivals may have logged different lines, so
  // they are put in order before one is subtracted from the other.
  std::sort(arrivals.begin(), arrivals.end());
  ASSERT_EQ(arrivals.size(), 2u);
  const FarmConfig& s = *laps.setting;
  // The counter goes up at each arrival, so it reads 2 after a single finished lap.
  EXPECT_EQ(s.run.counterdung, 2);
  EXPECT_NEAR(s.run.totaltime, arrivals[1] - arrivals[0], 1e-6);
  // Must hold before the expected text is built, which divides by the chest count.
  ASSERT_GT(s.run.counterchest, 0);  // the quest's first target is a chest
  EXPECT_EQ(s.run.countercombat, 0);
  const auto texts = laps.Summaries();
  ASSERT_EQ(texts.size(), 1u);
  const std::string chests = std::to_string(s.run.counterchest);
  // After one lap the total and the last lap's time are the same figure, so totaltime stands in
  // both places.
  EXPECT_EQ(texts[0], "已完成1次\"苔藓地窖(模拟)\"地下城.\n总计" + TwoDecimals(s.run.totaltime) +
                          "秒.上次用时:" + TwoDecimals(s.run.totaltime) + "秒.\n箱子效率" +
                          TwoDecimals(s.run.totaltime / s.run.counterchest) + "秒/箱.\n累计开箱" + chests +
                          "次,开箱平均耗时" + TwoDecimals(s.run.time_chest_total / s.run.counterchest) +
                          "秒.\n");
}

struct RestCase {
  int interval;
  int visits_before;
  bool met_chest_or_combat;
  bool active_rest;
  const char* line;
  int rests;
};

TEST(DungeonFarm, RestRuleAtTheInn) {
  // With interval 2 there is a rest after 0 and after 3 earlier visits but not after 1 or 2, so
  // two visits pass between rests. Intervals 0 and -1 rest at each count tried here. The last two
  // rows would rest by their count, but a lap without chest or combat, or the panel's setting,
  // prevents it.
  const RestCase cases[] = {
      {0, 0, true, true, "休息时间到!", 1},
      {0, 4, true, true, "休息时间到!", 1},
      {2, 0, true, true, "休息时间到!", 1},
      {2, 1, true, true, "还有许多地下城要刷. 面具男, 现在还不能休息哦.", 0},
      {2, 2, true, true, "还有许多地下城要刷. 面具男, 现在还不能休息哦.", 0},
      {2, 3, true, true, "休息时间到!", 1},
      {-1, 5, true, true, "休息时间到!", 1},
      {0, 0, false, true, "因为没有遇到战斗或宝箱, 跳过恢复", 0},
      {0, 0, true, false, "因为面板设置, 跳过恢复", 0},
  };
  for (const RestCase& c : cases) {
    // The edge of town comes right after the inn, so the stop falls when the rest has been decided
    // and before a second arrival could change the counters.
    SimLaps laps([](const LogRecord& r) { return r.message == "当前状态: State.EoT"; }, QuietLap());
    laps.setting->options.restintervel = c.interval;
    laps.setting->run.counterdung = c.visits_before;
    laps.setting->run.meet_chest_or_combat = c.met_chest_or_combat;
    laps.setting->options.active_rest = c.active_rest;
    laps.run->Farm();
    const auto lines = laps.log.Messages();
    const std::string label = std::to_string(c.interval) + "/" + std::to_string(c.visits_before);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << label;
    EXPECT_EQ(laps.game->Record().rests, c.rests) << label;
    // A rest uses up the flag, as in the first row; when the rest is put off, as in the fourth,
    // the flag stays set for a later visit.
    EXPECT_EQ(laps.setting->run.meet_chest_or_combat, c.met_chest_or_combat && c.rests == 0) << label;
    EXPECT_EQ(laps.setting->run.counterdung, c.visits_before + 1) << label;
    // An earlier visit count set by hand is not a finished lap: even with 5 visits the first
    // arrival of a run writes no summary.
    EXPECT_TRUE(laps.Summaries().empty()) << label;
    EXPECT_EQ(lines.back(), "即将停止脚本...") << label;
    EXPECT_EQ(laps.callbacks, 1) << label;
  }
}

}  // namespace

namespace {

// What a lap reports to the panel, in order: the link while it is made and
// once made, the first chest before the lap's summary, the laps begun.
TEST(DungeonFarm, ReportsTheLinkAndTheFiguresAsTheyChange) {
  SimLaps laps([](const LogRecord& r) { return r.summary; }, QuietLap());
  std::vector<RunProgress> reports;
  std::size_t reports_at_summary = 0;
  laps.setting->run.progresscallback = [&](const RunProgress& progress) { reports.push_back(progress); };
  // A second output that only looks on: its predicate returns false and its stop event belongs to
  // nobody else. It notes how many reports had come in when the summary was logged.
  auto watch =
      std::make_shared<StopOnRecord>(laps.clock, std::make_shared<StopEvent>(), [&](const LogRecord& r) {
        if (r.summary) reports_at_summary = reports.size();
        return false;
      });
  AddLogOutput(watch);
  laps.run->Farm();
  // The predicate refers to this test's local variables, so the output must be gone before they
  // are.
  RemoveLogOutput(watch);

  ASSERT_GE(reports.size(), 4u);
  ASSERT_TRUE(std::holds_alternative<LinkChange>(reports[0]));
  // No serial means the link is still being made; the next report carries the device's serial once
  // it stands.
  EXPECT_EQ(std::get<LinkChange>(reports[0]).serial, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<LinkChange>(reports[1]));
  EXPECT_EQ(std::get<LinkChange>(reports[1]).serial, SimDeviceOptions{}.serial);

  std::vector<RunFigures> figures;
  for (std::size_t i = 2; i < reports.size(); ++i) {
    ASSERT_TRUE(std::holds_alternative<RunFigures>(reports[i])) << i;
    figures.push_back(std::get<RunFigures>(reports[i]));
  }
  // The first arrival at the inn begins lap 1; its first chest is reported
  // before the summary that the second arrival writes.
  EXPECT_EQ(figures.front().lap, 1);
  EXPECT_EQ(figures.front().chests, 0);
  EXPECT_EQ(figures[1].lap, 1);
  EXPECT_EQ(figures[1].chests, 1);
  EXPECT_GT(figures[1].chest_seconds, 0);
  // Two link reports and figures[0] come first, so the first chest has index 3. The count at the
  // summary must exceed 3 for that report to have been in by then.
  const std::size_t first_chest_report = 3;
  EXPECT_LT(first_chest_report, reports_at_summary);
  // The second arrival has already begun lap 2 when the stop takes effect.
  EXPECT_EQ(figures.back().lap, 2);
  EXPECT_EQ(figures.back().chests, laps.setting->run.counterchest);
  EXPECT_DOUBLE_EQ(figures.back().chest_seconds, laps.setting->run.time_chest_total);
}

}  // namespace
