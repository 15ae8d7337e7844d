/*
 * Drives a headless AppController through its message queue, with fake parts in place of the real
 * run and updater. Each test prepares a settings file, constructs the controller, which already
 * makes its first poll, and then lets ProcessEventsUntil run the event loop so that further polls
 * take messages off. Runs execute on a thread of their own, so tests wait for the probe's counters
 * before they look at results. What is checked is the probe, the captured log and the record
 * shared by controller and run.
 */
#include <gtest/gtest.h>

#include "app/app_controller.h"
#include "common/stop_event.h"
#include "panel/display_settings.h"
#include "tests/kit/app_controller_access.h"
#include "tests/kit/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_files_in.h"
#include "tests/unit/app/controller_fixture.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::app;
using namespace tarnell::tests;

using Json = nlohmann::ordered_json;
using Messages = std::vector<std::string>;

namespace {
// The order of the members matters: user_files_ needs the path of folder_ when it is built, and is
// destroyed before it, so the program's user folder is set back before the temporary one is
// deleted. Controllers are locals of the test bodies and so end before any of these members do.
class HeadlessController : public testing::Test {
 protected:
  // Writes every key of the settings table, because a file that lacks even one is refused at the
  // start.
  void WriteSettings(const Json& overrides = Json::object()) {
    WriteFileText(folder_ / "config.json", ConfigFileText(FullSettings(overrides)));
  }
  // The n-th run started gets the n-th behaviour, and the last one repeats. The constructor throws
  // std::runtime_error when the settings or the start checks do not allow a run, so nothing is
  // returned then.
  std::unique_ptr<AppController> Start(std::vector<std::function<void(FarmConfig&)>> behaviours,
                                       std::optional<std::string> config_path = std::nullopt) {
    return std::make_unique<AppController>(true, config_path, FakeParts(probe_, std::move(behaviours)));
  }

  TempFolder folder_;
  UserFilesIn user_files_{folder_.path()};
  std::shared_ptr<PartsProbe> probe_ = std::make_shared<PartsProbe>();
  LogCapture log_;
};
}  // namespace

TEST_F(HeadlessController, StartsTheRunFromTheSettingsFileBeforeTheLoopRuns) {
  WriteSettings({{"_FARMTARGET_TEXT", "水路"}, {"_FARMTARGET", "shui"}, {"_ADBPORT", "16384"}});
  auto controller = Start({RunUntilStopped});

  // The first poll happens during construction.
  EXPECT_EQ(probe_->factory_calls, 1);
  // Empty because the poll during construction has already taken the start message.
  EXPECT_EQ(AppControllerAccess::msg_queue(*controller)->Size(), 0u);
  EXPECT_EQ(probe_->registrations, 1);
  EXPECT_EQ(log_.Messages(), (Messages{MakeTitle("1.7.13"), "启动任务\"水路\"..."}));
  // The factory is called during construction, but the run records itself from its own thread,
  // which may come later. It adds the record and the thread id under one lock, so a count of 1
  // means that both are there.
  ASSERT_TRUE(ProcessEventsUntil([&] { return probe_->RunCount() == 1; }));

  const auto record = probe_->runs[0];
  // The same object, not an equal copy: later changes by the controller, such as a stop, must
  // reach the run.
  EXPECT_EQ(record, AppControllerAccess::quest_setting(*controller));
  EXPECT_NE(probe_->run_threads[0], std::this_thread::get_id());
  EXPECT_EQ(record->options.farmtarget, "shui");
  EXPECT_EQ(record->options.adbport, "16384");
  EXPECT_EQ(record->run.msgqueue, AppControllerAccess::msg_queue(*controller));
  ASSERT_TRUE(record->run.forcestoping);
  EXPECT_FALSE(record->run.forcestoping->IsSet());
  EXPECT_FALSE(record->run.finishingcallback);
  EXPECT_TRUE(AppControllerAccess::worker_alive(*controller));
  EXPECT_TRUE(ProcessEventsUntil([&] { return probe_->update_checks == 1; }));
}

TEST_F(HeadlessController, ASettingsFileThatCannotGiveARecordStartsNoRun) {
  const struct {
    std::function<void()> prepare;
    std::optional<std::string> path;
    std::string reason;
  } cases[] = {
      {[] {}, std::nullopt, "无头模式无法启动: 配置文件config.json不存在"},
      {[] {}, "elsewhere/其他.json", "无头模式无法启动: 配置文件elsewhere/其他.json不存在"},
      {[&] {
         Json partial = FullSettings();
         partial.erase("_EMUPATH");
         partial.erase("LATEST_VERSION");
         WriteFileText(folder_ / "config.json", partial.dump());
       },
       std::nullopt, "无头模式无法启动: 配置文件config.json缺少以下键: _EMUPATH, LATEST_VERSION"},
      {[&] {
         WriteSettings({{"_RESTINTERVEL", "2"}});
       },
       "config.json",
       "无头模式无法启动: 配置文件config.json有误: FarmConfig字段'_RESTINTERVEL'需要整数, 得到: \"2\""},
      // A file that gives no settings says where it fails, not that every key is missing.
      {[&] { WriteFileText(folder_ / "config.json", "{\n    \"_ADBPORT\": 5555,\n}"); }, std::nullopt,
       "无头模式无法启动: 无法解析 config.json: 第3行第1列不是有效的JSON"},
      {[&] { WriteFileText(folder_ / "config.json", "[1,2]"); }, std::nullopt,
       "无头模式无法启动: 配置文件config.json不是JSON对象"},
  };
  for (const auto& c : cases) {
    c.prepare();
    try {
      Start({EndAtOnce}, c.path);
      ADD_FAILURE() << c.reason;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.reason);
    }
  }
  // Every refusal comes before the factory is asked for a run.
  EXPECT_EQ(probe_->factory_calls, 0);
}

// The check accepts "dung" and refuses "7000G". The first run therefore starts and posts
// turn_to_7000G, the controller changes the target and asks again, and the refusal leaves the
// factory count at 1.
TEST_F(HeadlessController, StartChecksThatFailEndTheStartAndTheSwitchToTheGoldRoutine) {
  WriteSettings({{"_FARMTARGET", "dung"}});
  ControllerParts parts = FakeParts(
      probe_, {[](FarmConfig& record) { record.run.msgqueue->Put("turn_to_7000G", std::string()); }});
  std::vector<std::string> checked;
  parts.start_checks = [&](const FarmConfig& record) {
    checked.push_back(record.options.farmtarget);
    return record.options.farmtarget == "dung";
  };
  auto controller = std::make_unique<AppController>(true, std::nullopt, parts);
  ASSERT_TRUE(ProcessEventsUntil([&] { return log_.Messages().back() == "开始要钱..."; }));
  // The condition never holds, so this just runs the event loop for 300 ms, time in which a
  // wrongly started second run would show up.
  ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(checked, (std::vector<std::string>{"dung", "7000G"}));
  EXPECT_EQ(probe_->factory_calls, 1);
  controller.reset();

  parts.start_checks = [](const FarmConfig&) { return false; };
  try {
    AppController refused(true, std::nullopt, parts);
    ADD_FAILURE() << "the start went on";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "无头模式无法启动: 启动前检查未通过 (原因见上)");
  }
  // Still the one call from the first controller: the refused start added none.
  EXPECT_EQ(probe_->factory_calls, 1);
}

// Its karma count goes back where its settings came from, not into a config.json of the working folder.
TEST_F(HeadlessController, TheRunKnowsTheSettingsFileItWasStartedWith) {
  WriteFileText(folder_ / "my settings.json", ConfigFileText(FullSettings()));
  auto controller = Start({RunUntilStopped}, "my settings.json");
  ASSERT_TRUE(ProcessEventsUntil([&] { return probe_->RunCount() == 1; }));
  // The relative path is resolved against the user files folder, which the fixture has set to
  // folder_.
  EXPECT_EQ(probe_->runs[0]->settings_file, folder_ / "my settings.json");
}

TEST_F(HeadlessController, HandlesOneMessagePerPollInTheOrderPosted) {
  WriteSettings();
  auto controller = Start({RunUntilStopped});
  const auto queue = AppControllerAccess::msg_queue(*controller);
  // Counted after the start has logged its own lines, so that only lines caused by the messages
  // are compared.
  const std::size_t before = log_.Messages().size();
  queue->Put("no_such_command");
  queue->Put("stop_quest");
  queue->Put("stop_quest");

  // Called directly, without running the event loop, so no other poll comes in between: three
  // messages become two, then one.
  controller->check_queue();  // the unknown command: taken off, nothing else
  EXPECT_EQ(queue->Size(), 2u);
  EXPECT_EQ(log_.Messages().size(), before);
  controller->check_queue();
  EXPECT_EQ(queue->Size(), 1u);
  EXPECT_EQ(log_.Messages().back(), "停止任务...");
  EXPECT_EQ(log_.Messages().size(), before + 1);

  // The polls go on by themselves.
  ASSERT_TRUE(ProcessEventsUntil([&] { return queue->Size() == 0; }));
  EXPECT_EQ(log_.Messages().size(), before + 2);
}

TEST_F(HeadlessController, AFailingReactionIsLoggedAndThePollsGoOn) {
  WriteSettings();
  auto controller = Start({EndAtOnce});
  AppControllerAccess::msg_queue(*controller)->Put("start_quest", std::string("not a record"));
  AppControllerAccess::msg_queue(*controller)->Put("stop_quest");
  ASSERT_TRUE(ProcessEventsUntil([&] { return log_.Messages().back() == "停止任务..."; }));
  const auto records = log_.Records();
  // The last record is the stop's line, so the failure is the one before it. That the stop was
  // handled at all shows that the polls survived the error.
  const LogRecord& failure = records[records.size() - 2];
  EXPECT_EQ(failure.level, LogLevel::Error);
  EXPECT_EQ(failure.message.rfind("处理消息'start_quest'时出错: ", 0), 0u) << failure.message;
}

TEST_F(HeadlessController, AStartWithoutARecordLeavesTheRunningRunInCharge) {
  WriteSettings();
  auto controller = Start({RunUntilStopped});
  ASSERT_TRUE(ProcessEventsUntil([&] { return probe_->RunCount() == 1; }));
  const auto running = AppControllerAccess::quest_setting(*controller);
  // Two kinds of bad value: the right type holding a null pointer, and another type altogether.
  // Neither may replace the current record, or a later stop would miss the run that is going.
  for (const MessageValue& bad :
       {MessageValue(std::shared_ptr<FarmConfig>()), MessageValue(std::string("x"))}) {
    AppControllerAccess::msg_queue(*controller)->Put("start_quest", bad);
    ASSERT_TRUE(ProcessEventsUntil([&] { return AppControllerAccess::msg_queue(*controller)->Size() == 0; }));
    EXPECT_EQ(AppControllerAccess::quest_setting(*controller), running);
  }
  // The stop still reaches the run that is going.
  AppControllerAccess::msg_queue(*controller)->Put("stop_quest");
  ASSERT_TRUE(ProcessEventsUntil([&] { return !AppControllerAccess::worker_alive(*controller); }));
  EXPECT_TRUE(running->run.forcestoping->IsSet());
  EXPECT_EQ(probe_->factory_calls, 1);
}

TEST_F(HeadlessController, StopQuestSetsTheStopEventOfARunningRunOnly) {
  WriteSettings();
  auto controller = Start({RunUntilStopped, EndAtOnce});
  ASSERT_TRUE(ProcessEventsUntil([&] { return probe_->RunCount() == 1; }));
  // Kept here because the second start replaces the controller's current record.
  const auto first = AppControllerAccess::quest_setting(*controller);
  AppControllerAccess::msg_queue(*controller)->Put("stop_quest");
  ASSERT_TRUE(ProcessEventsUntil([&] { return !AppControllerAccess::worker_alive(*controller); }));
  EXPECT_TRUE(first->run.forcestoping->IsSet());

  // A second run that has already ended: only the log line.
  AppControllerAccess::msg_queue(*controller)->Put("start_quest", std::make_shared<FarmConfig>());
  // The counter covers both runs, the stopped one included.
  ASSERT_TRUE(ProcessEventsUntil([&] { return probe_->finished_runs == 2; }));
  // The run counts itself as finished just before its function returns, so its thread can still be
  // alive for a moment. A stop sent in that moment would set the event that must stay unset below.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !AppControllerAccess::worker_alive(*controller); }));
  const std::size_t before = log_.Messages().size();
  AppControllerAccess::msg_queue(*controller)->Put("stop_quest");
  ASSERT_TRUE(ProcessEventsUntil([&] { return log_.Messages().size() == before + 1; }));
  EXPECT_EQ(log_.Messages().back(), "停止任务...");
  EXPECT_FALSE(AppControllerAccess::quest_setting(*controller)->run.forcestoping->IsSet());
}

// The switch reuses the record and its stop event, resets counterdung from 5 to 0 and keeps
// countercombat at 3. None of this may happen before the first run has ended, as that run still
// reads the record.
TEST_F(HeadlessController, TurnTo7000GStartsANewRunOnTheSameRecord) {
  WriteSettings({{"_FARMTARGET", "dung"}});
  struct Seen {
    std::string farmtarget;
    int counterdung = -1;
    int countercombat = -1;
    bool stop_set = false;
  };
  // Shared because the behaviours are copied into the parts and write their results from the run's
  // thread.
  auto seen = std::make_shared<Seen>();
  auto seen_at_end = std::make_shared<std::pair<std::string, int>>();  // target and lap count
  auto meets_time_leap = [seen_at_end](FarmConfig& record) {
    record.run.counterdung = 5;
    record.run.countercombat = 3;
    record.run.forcestoping->Set();  // a stop asked for before the switch still holds afterwards
    record.run.msgqueue->Put("turn_to_7000G", std::string());
    // Still winding down after the controller took the message: the record is this run's until it ends.
    while (record.run.msgqueue->Size() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Gives a controller that does not wait for the old run time to change the record. The values
    // read next must still be "dung" and 5.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    *seen_at_end = {record.options.farmtarget, record.run.counterdung};
  };
  auto gold_routine = [seen](FarmConfig& record) {
    *seen = {record.options.farmtarget, record.run.counterdung, record.run.countercombat,
             record.run.forcestoping->IsSet()};
  };
  auto controller = Start({meets_time_leap, gold_routine});
  const auto stop_event = AppControllerAccess::quest_setting(*controller)->run.forcestoping;

  // A run is counted after its behaviour has returned, so at 2 both results have been written.
  ASSERT_TRUE(ProcessEventsUntil([&] { return probe_->finished_runs == 2; }));
  EXPECT_EQ(probe_->factory_calls, 2);
  EXPECT_EQ(probe_->runs[0], probe_->runs[1]);
  EXPECT_EQ(probe_->runs[1]->run.forcestoping, stop_event);
  EXPECT_EQ(seen->farmtarget, "7000G");
  EXPECT_EQ(seen->counterdung, 0);
  EXPECT_EQ(seen->countercombat, 3);
  EXPECT_TRUE(seen->stop_set);
  EXPECT_EQ(*seen_at_end, (std::pair<std::string, int>{"dung", 5}));
  EXPECT_EQ(log_.Messages().back(), "开始要钱...");
}

TEST_F(HeadlessController, UpdateAndDownloadMessagesDoNothingWithoutThePanel) {
  WriteSettings();
  const std::string settings = ReadFileText(folder_ / "config.json");
  auto controller = Start({EndAtOnce});
  const std::size_t before = log_.Messages().size();
  for (const char* command :
       {"update_available", "download_started", "progress", "download_complete", "error", "restart_ready"})
    AppControllerAccess::msg_queue(*controller)
        ->Put(command, command == std::string("update_available") ? MessageValue(Json{{"version", "9.9.9"}})
                                                                  : MessageValue());
  ASSERT_TRUE(ProcessEventsUntil([&] { return AppControllerAccess::msg_queue(*controller)->Size() == 0; }));
  EXPECT_EQ(log_.Messages().size(), before);
  EXPECT_EQ(ReadFileText(folder_ / "config.json"), settings);
  EXPECT_EQ(probe_->downloads, 0);
}

// The count is read straight after the reset, without waiting, so the destructor itself must have
// waited for the run. The stop event shows that the run was told to end and did not merely reach
// its limit of 30 seconds.
TEST_F(HeadlessController, EndingTheControllerStopsAndWaitsForTheRun) {
  WriteSettings();
  auto controller = Start({RunUntilStopped});
  ASSERT_TRUE(ProcessEventsUntil([&] { return probe_->RunCount() == 1; }));
  // This reference keeps the record alive after the controller is gone.
  const auto record = AppControllerAccess::quest_setting(*controller);
  controller.reset();
  EXPECT_TRUE(record->run.forcestoping->IsSet());
  EXPECT_EQ(probe_->finished_runs, 1);
}
