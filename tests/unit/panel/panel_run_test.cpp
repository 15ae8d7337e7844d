// Starting and stopping runs, the run's end, the gold routine's closing text
// and the update notice.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <thread>

#include "common/farm_config.h"
#include "common/log.h"
#include "common/settings_file.h"
#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

// Clicks the panel's real widgets and checks a run from two sides: the messages posted to queue_,
// and the widgets, log and config.json. A test writes its config before it builds the panel,
// because the settings are read at creation. Start() then presses the button and returns the
// posted record, whose finishingcallback plays the worker's end of the run. That callback only
// queues the unlocking, so Settle() has to run before the idle state is checked. The list here
// names the controls a run locks, and ExpectLocked and ExpectIdle both walk it.
const std::vector<const char*> kLockedControls = {"adb_path_change_button",
                                                  "random_chest_check",
                                                  "who_will_open_combobox",
                                                  "system_auto_check",
                                                  "aoe_once_check",
                                                  "auto_after_aoe_check",
                                                  "skip_recover_check",
                                                  "skip_chest_recover_check",
                                                  "active_rest_check",
                                                  "rest_intervel_entry",
                                                  "button_save_rest_intervel",
                                                  "karma_adjust_combobox",
                                                  "adb_port_entry",
                                                  "button_save_adb_port",
                                                  "farm_target_combo",
                                                  "template_tool_button",
                                                  "btn_enable_all",
                                                  "btn_enable_horizontal_aoe",
                                                  "btn_enable_full_aoe",
                                                  "btn_enable_secret_aoe",
                                                  "btn_enable_physical",
                                                  "btn_enable_cc",
                                                  "stop_after_laps_entry",
                                                  "stop_after_hours_entry",
                                                  "stop_at_time_entry",
                                                  "after_run_action_combobox",
                                                  "notify_every_laps_entry",
                                                  "webhook_url_entry",
                                                  "webhook_body_combobox"};

// The helpers work on the fixture's panel_ and queue_, so a test has to build the panel before it
// calls them.
class PanelRunTest : public PanelTest {
 protected:
  // One button both starts and stops, so the effect of a press depends on whether a run is going
  // on.
  void Press() { QTest::mouseClick(Find<QPushButton>("start_stop_btn"), Qt::LeftButton); }
  // Empties the queue without waiting. A later call therefore returns only what was posted since,
  // which is how the stop messages are told apart from the start message that Start() has already
  // taken.
  std::vector<Message> Drain() {
    std::vector<Message> messages;
    while (std::optional<Message> message = queue_->TryTake()) messages.push_back(std::move(*message));
    return messages;
  }
  // Starts a run and gives the record the controller would get.
  std::shared_ptr<FarmConfig> Start() {
    Press();
    std::vector<Message> messages = Drain();
    // The ASSERT macros return without a value and cannot be used in a function that returns one.
    // A missing message is therefore recorded here and passed on as nullptr, which callers assert
    // against.
    EXPECT_EQ(messages.size(), 1u);
    if (messages.empty()) return nullptr;
    EXPECT_EQ(messages[0].command, "start_quest");
    return std::get<std::shared_ptr<FarmConfig>>(messages[0].value);
  }
  void ExpectLocked(bool locked) {
    for (const char* name : kLockedControls) EXPECT_EQ(Find<QWidget>(name)->isEnabled(), !locked) << name;
  }
  // Unlocked as the dependent rules give, with "一场战斗中仅释放一次全体AOE" unticked.
  void ExpectIdle() {
    EXPECT_EQ(Find<QPushButton>("start_stop_btn")->text(), "脚本, 启动!");
    for (const char* name : kLockedControls) {
      // The list holds char pointers, and == between those would compare addresses, so the name is
      // turned into a std::string first.
      const bool follows_aoe_once = std::string(name) == "auto_after_aoe_check";
      EXPECT_EQ(Find<QWidget>(name)->isEnabled(), !follows_aoe_once) << name;
    }
  }
};

TEST_F(PanelRunTest, StartLocksAndPostsOneRecordThenStopPostsStop) {
  WriteConfig(CompleteConfig({{"_FARMTARGET_TEXT", kSecondQuest}, {"_RESTINTERVEL", 2}}));
  MakePanel();
  const std::shared_ptr<FarmConfig> record = Start();
  ASSERT_NE(record, nullptr);

  EXPECT_EQ(Find<QPushButton>("start_stop_btn")->text(), "停止");
  ExpectLocked(true);
  EXPECT_TRUE(static_cast<bool>(record->run.finishingcallback));
  // The record carries the quest's code as well as its name. The config stored only the name 狮子王宫
  // as a change, and the code LBC follows from it.
  EXPECT_EQ(record->options.farmtarget, kSecondCode);
  EXPECT_EQ(record->options.farmtarget_text, kSecondQuest);
  EXPECT_EQ(record->options.restintervel, 2);
  EXPECT_EQ(record->options.adbport, "5555");
  // Counted after the start, so that saves made by creation and by the start press are already
  // included. The equal count at the end shows that pressing stop saves nothing.
  const int saves = CountMessages("配置已保存。");

  // A stop press only asks the run to end. The button stays on 停止 and the controls stay locked
  // until the finishing callback arrives, so a second press posts a second stop_quest instead of
  // starting a run.
  Press();
  Press();

  const std::vector<Message> stops = Drain();
  ASSERT_EQ(stops.size(), 2u);
  for (const Message& stop : stops) {
    EXPECT_EQ(stop.command, "stop_quest");
    // A stop carries no value, and the variant then holds monostate.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(stop.value));
  }
  EXPECT_EQ(Find<QPushButton>("start_stop_btn")->text(), "停止");
  ExpectLocked(true);
  EXPECT_EQ(CountMessages("配置已保存。"), saves);
}

// Covers an empty emulator path and a path to a file that does not exist. Either way the press
// must post nothing, leave the controls unlocked and log the reason exactly once.
TEST_F(PanelRunTest, StartWithoutAnEmulatorSaysWhatToSetAndStartsNothing) {
  const std::string unset =
      "未设置模拟器: 请在面板中点击\"修改\"(无头模式: 配置文件的_EMUPATH), "
      "选择模拟器的执行文件 (HD-Player.exe, MuMuPlayer.exe或MuMuNxDevice.exe).";
  // line_start is compared with the beginning of a log line only, so the text after "模拟器程序不存在: "
  // is left open.
  const struct {
    std::string path;
    std::string line_start;
  } cases[] = {{"", unset}, {(folder_ / "gone" / "HD-Player.exe").string(), "模拟器程序不存在: "}};
  for (const auto& c : cases) {
    WriteConfig(CompleteConfig({{"_EMUPATH", c.path}}));
    MakePanel();
    Press();
    Settle();
    EXPECT_TRUE(Drain().empty()) << c.path;
    ExpectIdle();
    int lines = 0;
    for (const std::string& message : log_->Messages()) lines += message.starts_with(c.line_start);
    EXPECT_EQ(lines, 1) << c.path;
    // The old panel goes before the next one opens on the same folder. The new capture starts
    // empty, so the expected count of 1 holds for the second case as well.
    panel_.reset();
    log_ = std::make_unique<LogCapture>();
  }
}

TEST_F(PanelRunTest, StartWithEmptyIntervalStartsNothing) {
  MakePanel();
  auto* interval = Find<QLineEdit>("rest_intervel_entry");
  // Selecting and deleting with a key goes through the field's editing path as a user's typing
  // does. setText() would not emit textEdited.
  interval->selectAll();
  QTest::keyClick(interval, Qt::Key_Backspace);

  Press();

  EXPECT_TRUE(Drain().empty());
  ExpectIdle();
  EXPECT_EQ(log_->Records().back().level, LogLevel::Error);
}

TEST_F(PanelRunTest, RecordThatCannotBeBuiltUnlocksWithAnError) {
  MakePanel();
  // A save that cannot write leaves the file short of keys.
  std::filesystem::remove(folder_ / "config.json");
  // A directory under the file's name makes it impossible to write config.json. The regular file
  // has to be removed first, because a directory cannot be created over it.
  std::filesystem::create_directory(folder_ / "config.json");

  Press();

  EXPECT_TRUE(Drain().empty());
  // The failure comes after the press, so the panel has to be back in its idle state for the user
  // to try again.
  ExpectIdle();
  const LogRecord last = log_->Records().back();
  EXPECT_EQ(last.level, LogLevel::Error);
  // rfind with position 0 looks at the start of the string only, so this is a prefix test. The
  // streamed message shows the whole line if it fails.
  EXPECT_EQ(last.message.rfind("无法启动任务", 0), 0u) << last.message;
  // remove() deletes a directory only while it is empty, and throws otherwise.
  std::filesystem::remove(folder_ / "config.json");
}

TEST_F(PanelRunTest, FinishingCallbackFromTheWorkerUnlocksOnTheUiThread) {
  WriteConfig(CompleteConfig({{"_KARMAADJUST", "+17"}}));
  MakePanel();
  const std::shared_ptr<FarmConfig> record = Start();
  ASSERT_NE(record, nullptr);
  // The run counts the karma down in the file while it runs.
  SetOneVarInConfig("_KARMAADJUST", "+12");

  // The lambda holds its own copy of the shared_ptr, so the record stays alive for as long as the
  // thread uses it.
  std::thread worker([record] { record->run.finishingcallback(); });
  worker.join();  // returns although the UI thread has not run yet

  // The callback has returned, yet nothing has changed on screen, because the unlocking is queued
  // for the UI thread. A callback that waited for that thread would deadlock here, since this
  // thread was blocked in join().
  EXPECT_EQ(Find<QPushButton>("start_stop_btn")->text(), "停止");
  Settle();
  ExpectIdle();
  // The label shows the +12 written to the file during the run, not the +17 the panel started
  // with. The direction stays the same because both values are positive.
  EXPECT_EQ(Find<QLabel>("karma_count_label")->text(), "+12");
  EXPECT_EQ(Find<QComboBox>("karma_adjust_combobox")->currentText(), "恶→中立,中立→善");
  EXPECT_EQ(CountMessages("已停止."), 1);
  EXPECT_TRUE(Find<QComboBox>("farm_target_combo")->isEnabled());
  EXPECT_FALSE(Find<QComboBox>("farm_target_combo")->isEditable());

  ASSERT_NE(Start(), nullptr);  // idle again: the next press starts
}

TEST_F(PanelRunTest, RunEndWithAutomaticCombatKeepsSkillBoxesLocked) {
  WriteConfig(CompleteConfig({{"_SYSTEMAUTOCOMBAT", true}, {"_ACTIVE_REST", false}}));
  MakePanel();
  ASSERT_NE(Start(), nullptr);
  // Called on the panel itself here, not through the record from a worker.
  panel_->finishingcallback();
  Settle();

  // The run's end must not simply enable everything. Automatic combat keeps the skill boxes and
  // both area attack options disabled, and _ACTIVE_REST false does the same for the interval field
  // and its button.
  for (const char* name : {"btn_enable_all", "btn_enable_cc", "aoe_once_check", "auto_after_aoe_check",
                           "rest_intervel_entry", "button_save_rest_intervel"})
    EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
  for (const char* name : {"system_auto_check", "farm_target_combo", "who_will_open_combobox",
                           "karma_adjust_combobox", "active_rest_check"})
    EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
}

TEST_F(PanelRunTest, FinishingCallbackAfterThePanelIsGoneDoesNothing) {
  MakePanel();
  const std::shared_ptr<FarmConfig> record = Start();
  ASSERT_NE(record, nullptr);
  // The record outlives the panel and still holds the callback, so a worker that finishes late can
  // call it when there is no panel left to update.
  panel_.reset();
  std::thread worker([record] { record->run.finishingcallback(); });
  worker.join();
  Settle();
  // The stop line is logged once in all, even though the panel is gone when the worker reports.
  EXPECT_EQ(CountMessages("已停止."), 1);
}

// With no summary logged, the closing text has to use its sentence for no completed dungeon. The
// settings frame is hidden, but the start button stays visible.
TEST_F(PanelRunTest, TurnTo7000GBeforeAnySummary) {
  MakePanel();
  ASSERT_NE(Start(), nullptr);
  panel_->turn_to_7000G();

  EXPECT_FALSE(Find<QFrame>("main_frame")->isVisible());
  EXPECT_EQ(Find<QPlainTextEdit>("summary_log_display")->palette().color(QPalette::Base), QColor("#F4C6DB"));
  const QString expected =
      "你的队伍已经耗尽了所有的再起之火.\n在耗尽再起之火前,\n你的队伍已经完成了如下了不起的壮举:\n\n"
      "唔, 看起来一次成功的地下城都没有完成.\n\n不过没关系, 至少, 你还可以找公主要钱.\n\n赞美公主殿下!\n";
  EXPECT_EQ(Find<QLabel>("closing_text")->text(), expected);
  EXPECT_TRUE(Find<QPushButton>("start_stop_btn")->isVisible());
}

TEST_F(PanelRunTest, TurnTo7000GQuotesTheLastSummary) {
  MakePanel();
  LOG_SUMMARY("第3次地下城完成\n用时: 120秒");
  // The summary reaches the panel through the UI thread's queue. Without this step the closing
  // text would be built before it arrived.
  Settle();
  panel_->turn_to_7000G();
  // The text on both sides is part of the match, to show that the summary stands in place of the
  // sentence about no completed dungeon and is not added to it.
  EXPECT_TRUE(Find<QLabel>("closing_text")->text().contains("壮举:\n\n第3次地下城完成\n用时: 120秒\n\n不过"));
}

TEST_F(PanelRunTest, UpdateNoticeShowsTheRowAndSavesTheVersion) {
  MakePanel();
  panel_->show_update_notice("1.8.0");
  // The notice sets the version in the panel, and this save makes sure it is in the file before
  // Stored() reads it.
  panel_->save_config();

  for (const char* name :
       {"update_sep", "find_update", "update_text", "button_auto_download", "button_manual_download"})
    EXPECT_TRUE(Find<QWidget>(name)->isVisible()) << name;
  EXPECT_EQ(Find<QLabel>("update_text")->text(), "1.8.0");
  EXPECT_EQ(Find<QLabel>("find_update")->text(), "发现新版本:");
  // The accessor has to return the very button in the row, not another one.
  EXPECT_EQ(panel_->button_auto_download(), Find<QPushButton>("button_auto_download"));
  EXPECT_EQ(Stored()["LATEST_VERSION"], "1.8.0");
  EXPECT_TRUE(Find<QPushButton>("button_auto_download")->isEnabled());
}

TEST_F(PanelRunTest, SaveDuringARunKeepsTheRunsKarmaCount) {
  WriteConfig(CompleteConfig({{"_KARMAADJUST", "+17"}}));
  MakePanel();
  ASSERT_NE(Start(), nullptr);
  SetOneVarInConfig("_KARMAADJUST", "+15");

  panel_->show_update_notice("1.8.0");
  panel_->save_config();

  // The panel read +17 at creation, but the run has since counted down to +15 in the file. A save
  // during a run must leave that count alone while it still writes other members such as
  // LATEST_VERSION.
  EXPECT_EQ(Stored()["_KARMAADJUST"], "+15");
  EXPECT_EQ(Stored()["LATEST_VERSION"], "1.8.0");
}

TEST_F(PanelRunTest, ClosingTheWindowEndsTheEventLoop) {
  MakePanel();
  // The zero timer fires only once exec() is running. Closing the window before that would have no
  // loop to end.
  QTimer::singleShot(0, panel_.get(), [this] { panel_->close(); });
  QTimer guard;
  bool timed_out = false;
  // If closing does not end the loop, this ends it after five seconds with code 1, so the test
  // fails instead of hanging.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timed_out = true;
    QCoreApplication::exit(1);
  });
  guard.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(timed_out);
}

}  // namespace
