// Runs left alone: stop conditions end them as a stop request would, then
// the after-run action, and the events they tell the user of.
#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>

#include <fmt/format.h>

#include "common/local_time.h"
#include "engine/game_package.h"
#include "tests/kit/sim_stay_fixture.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Farms quests in the simulated game on virtual time until a configured condition ends the run,
// then checks what the run left behind. FarmUntilCondition wires clock, game, device and
// configuration together, lets Farm() run to its end while a second thread watches for an overrun,
// and gathers the game's record, the log lines and the queued notifications into one result for
// the tests to read. The stop event and the message queue in the shared configuration link the
// run, the watching thread and the helper. The last test builds its own run, because it needs a
// device factory that fails.
struct Unattended {
  SimRecord record;
  std::vector<TimedLog::Line> lines;
  std::vector<nlohmann::ordered_json> notifications;
  std::vector<std::string> closed_emulators;
  std::shared_ptr<FarmConfig> setting;
  bool finished = false;
  double started = 0;
  double ended = 0;

  // Matches the whole message, not a part of it, and gives the first such line with its time, or
  // nullopt when there is none.
  std::optional<TimedLog::Line> Line(const std::string& message) const {
    for (const auto& line : lines)
      if (line.message == message) return line;
    return std::nullopt;
  }
  int Summaries() const { return static_cast<int>(std::ranges::count_if(lines, &TimedLog::Line::summary)); }
};

// Farms `quest` until a stop condition of `configure` ends it (a safety stop
// after a simulated day keeps a broken condition from running for ever).
Unattended FarmUntilCondition(const std::string& quest, const std::function<void(FarmConfig&)>& configure,
                              double start = 1.7e9, const std::string& start_scene = "") {
  auto time = std::make_shared<VirtualClock>(start);
  SimOptions options = Quiet("");
  options.encounter_rate = 0.02;
  options.start_scene = start_scene;
  auto game = std::make_shared<SimGame>(time, std::move(options));
  auto device = std::make_shared<SimDevice>(game, time);
  Unattended out;
  out.setting = std::make_shared<FarmConfig>();
  FarmConfig& s = *out.setting;
  s.options.farmtarget = quest;
  s.options.farmtarget_text = "模拟";
  s.options.restintervel = 1;
  s.options.emupath = "C:/Emulator/HD-Player.exe";
  s.run.forcestoping = std::make_shared<StopEvent>();
  s.run.msgqueue = std::make_shared<MessageQueue>();
  s.run.finishingcallback = [&out] { out.finished = true; };
  // Called after the defaults above, so a test can override them, and before the run is built, so
  // the run starts with the test's values.
  configure(s);

  TimedLog log(time);
  RunEnvironment env{time, [device](FarmConfig&) -> std::shared_ptr<DeviceHandle> { return device; }, 3};
  // Stands in for closing a real emulator: it records the path for the tests to compare and
  // requires the stop event to exist and be unset at that moment.
  env.close_emulator = [&out, &s, time](const std::string& path) {
    // Only after the game was closed.
    EXPECT_TRUE(s.run.forcestoping && !s.run.forcestoping->IsSet());
    out.closed_emulators.push_back(path);
    return 1;
  };
  // Polls every 20 ms of real time but measures the limit on the virtual clock, which can cover
  // days in moments. Past 86400 * 2 simulated seconds it sets the stop event, which ends the run
  // and also this loop.
  std::thread safety([stop = s.run.forcestoping, time, start] {
    while (!stop->WaitFor(std::chrono::milliseconds(20)))
      if (time->Now() - start > 86400 * 2) stop->Set();
  });
  FarmRun run(out.setting, std::move(env));
  out.started = time->Now();
  run.Farm();
  out.ended = time->Now();
  // The watching thread leaves its loop only once this event is set, so without this line a run
  // that ended by its own condition would leave join() waiting.
  s.run.forcestoping->Set();
  safety.join();

  out.record = game->Record();
  out.lines = log.Lines();
  // Empties the queue in order and keeps only the "notify" messages; other commands are dropped.
  while (auto message = s.run.msgqueue->TryTake())
    if (message->command == "notify")
      out.notifications.push_back(std::get<nlohmann::ordered_json>(message->value));
  return out;
}

TEST(StopConditions, AfterNLapsTheRunEndsAtTheInnClosesTheGameAndTellsItsTotals) {
  const Unattended run = FarmUntilCondition("mossyCellar", [](FarmConfig& s) {
    s.options.stopafterlaps = 2;
    s.options.afterrunaction = static_cast<int>(AfterRunAction::CloseGame);
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.Summaries(), 2);
  EXPECT_EQ(run.setting->run.lapsdone, 2);
  ASSERT_TRUE(run.Line("已完成设定的2次, 停止运行."));
  EXPECT_EQ(run.record.laps, 2);
  // The game's force-stop is the last thing sent, after the condition's line.
  ASSERT_FALSE(run.record.commands.empty());
  EXPECT_EQ(run.record.commands.back(), std::string("am force-stop ") + kGamePackage);
  // The emulator path is configured for every run of the helper, so an empty list shows that
  // CloseGame goes no further than the game.
  EXPECT_TRUE(run.closed_emulators.empty());
  // No lap interval for notifications is set here, so the stop is the single event expected.
  ASSERT_EQ(run.notifications.size(), 1u);
  EXPECT_EQ(run.notifications[0]["title"], "Tarnell: 已停止运行");
  const std::string message = run.notifications[0]["message"];
  EXPECT_TRUE(message.starts_with("已完成设定的2次, 停止运行. 共完成2次, 运行")) << message;
  EXPECT_NE(message.find(fmt::format("宝箱{}个", run.setting->run.counterchest)), std::string::npos)
      << message;
}

TEST(StopConditions, AfterHHoursTheRunEndsAtTheNextStateAndClosesTheEmulatorAfterTheGame) {
  // The run's start is kept on the record, as when a run turned to the gold
  // routine goes on: this one began 50 minutes before this part of it.
  const double start = 1.7e9;
  const Unattended run = FarmUntilCondition(
      "mossyCellar",
      [start](FarmConfig& s) {
        // With the start moved back 3000 s, the one-hour limit falls 600 s into this part: at
        // 1.7e9 + 600 on the virtual clock. The stop line must come there or less than 600 s
        // later.
        s.run.runstart = start - 50 * 60;
        s.options.stopafterhours = 1;
        s.options.afterrunaction = static_cast<int>(AfterRunAction::CloseEmulator);
      },
      start);
  EXPECT_TRUE(run.finished);
  const auto line = run.Line("已运行设定的1小时, 停止运行.");
  ASSERT_TRUE(line);
  EXPECT_GE(line->time - run.setting->run.runstart, 3600);
  // Checked at every turn of the lap loop, so well within one lap's time.
  EXPECT_LT(line->time - run.setting->run.runstart, 3600 + 600);
  EXPECT_GE(run.Summaries(), 1);
  EXPECT_EQ(run.record.commands.back(), std::string("am force-stop ") + kGamePackage);
  EXPECT_EQ(run.closed_emulators, std::vector<std::string>{"C:/Emulator/HD-Player.exe"});
  EXPECT_TRUE(run.Line("关闭模拟器..."));
}

TEST(StopConditions, AClockTimeAfterMidnightIsTheNextDaysAndEndsTheRunThere) {
  // A start at 23:50 of the local clock, whatever this machine's zone.
  const double some_day = 1.7e9;
  // Taking the local seconds of the day off gives that day's local midnight; 86400 moves to the
  // next midnight and 85800 more to 23:50. The assertion below ends the test if the zone's offset
  // changed in between and the start is not 23:50 after all.
  const double start = some_day - LocalSecondsOfDay(SystemTimeOf(some_day)) + 86400 + 23 * 3600 + 50 * 60;
  ASSERT_EQ(LocalSecondsOfDay(SystemTimeOf(start)), 23 * 3600 + 50 * 60);
  const Unattended run = FarmUntilCondition(
      "mossyCellar", [](FarmConfig& s) { s.options.stopattime = "0:05"; }, start);
  EXPECT_TRUE(run.finished);
  const auto line = run.Line("已到设定的停止时间0:05, 停止运行.");
  ASSERT_TRUE(line);
  // From 23:50 to 0:05 is 900 s. Were 0:05 taken as the same day's, it would already have passed
  // at the start and the line would come too early for this bound.
  EXPECT_GE(line->time - start, 15 * 60);
  EXPECT_LT(line->time - start, 15 * 60 + 600);
  // No after-run action by default: nothing is stopped.
  EXPECT_EQ(std::ranges::count(run.record.commands, std::string("am force-stop ") + kGamePackage), 0);
}

TEST(StopConditions, AScriptedQuestChecksAtTheTopOfItsLap) {
  // The start time repeats the default only so that the start scene after it can be given.
  const Unattended run = FarmUntilCondition(
      "7000G", [](FarmConfig& s) { s.options.stopafterlaps = 1; }, 1.7e9, "time_leap");
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.Summaries(), 1);
  EXPECT_EQ(run.record.gold, 7000);
  EXPECT_TRUE(run.Line("已完成设定的1次, 停止运行."));
}

TEST(Notifications, ASummaryEveryNLapsThenTheStopWithItsTotals) {
  const Unattended run = FarmUntilCondition("mossyCellar", [](FarmConfig& s) {
    s.options.notifyeverylaps = 1;
    s.options.stopafterlaps = 2;
  });
  // Two laps with an interval of one give two summaries, and the stop adds the third. The second
  // lap's summary must come before the stop, although that same lap meets the stop condition.
  ASSERT_EQ(run.notifications.size(), 3u);
  EXPECT_EQ(run.notifications[0]["title"], "Tarnell: 已完成1次");
  EXPECT_TRUE(run.notifications[0]["message"].get<std::string>().starts_with("已完成1次\"模拟\"地下城."));
  EXPECT_EQ(run.notifications[1]["title"], "Tarnell: 已完成2次");
  EXPECT_EQ(run.notifications[2]["title"], "Tarnell: 已停止运行");
}

TEST(Notifications, ARunEndedByAnErrorSaysSo) {
  auto time = std::make_shared<VirtualClock>();
  auto setting = std::make_shared<FarmConfig>();
  setting->options.farmtarget = "mossyCellar";
  setting->run.msgqueue = std::make_shared<MessageQueue>();
  // The device factory throws before there is any device, so the failure comes from Farm()'s own
  // setup. Farm() has to catch it and return normally; an exception passing out of it would fail
  // the test.
  FarmRun run(setting, RunEnvironment{time,
                                      [](FarmConfig&) -> std::shared_ptr<DeviceHandle> {
                                        throw std::runtime_error("链接损坏");
                                      },
                                      1});
  run.Farm();
  // Takes only the first message, so the error notification must not have another message queued
  // ahead of it.
  const std::optional<Message> message = setting->run.msgqueue->TryTake();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->command, "notify");
  const auto& event = std::get<nlohmann::ordered_json>(message->value);
  EXPECT_EQ(event["title"], "Tarnell: 运行出错停止");
  EXPECT_EQ(event["message"], "错误: 脚本因异常停止: 链接损坏");
}

}  // namespace
