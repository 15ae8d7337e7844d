// The controller's reactions that need the panel, on real widgets.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "app/app_controller.h"
#include "common/load_json.h"
#include "common/std_stream_redirect.h"
#include "panel/gui.h"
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

namespace {
// The timer's handler fills this in while the test holds the same object. Until a box has been
// answered the texts are empty and the format is AutoText, so a test that compares them fails when
// no box came.
struct SeenBox {
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
};

// Answers the next message box as soon as it shows, noting what it said.
std::shared_ptr<SeenBox> AnswerNextMessageBox() {
  // Shared with the handler, so a caller may drop the result, as the restart test does, and the
  // box is still answered.
  auto seen = std::make_shared<SeenBox>();
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [seen, timer] {
    // The cast gives null both when nothing modal is open and when the modal widget is no message
    // box; the next tick, 10 ms later, looks again.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->format = box->textFormat();
    box->accept();
    timer->deleteLater();
  });
  timer->start(10);
  return seen;
}

// Hidden windows count as absent, so a progress window that was closed but not yet deleted already
// gives null.
QProgressBar* ProgressBarOf(QWidget* owner) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->parentWidget() == owner)
      if (auto* bar = widget->findChild<QProgressBar*>()) return bar;
  return nullptr;
}

QLabel* ProgressLabelOf(QWidget* owner) {
  QProgressBar* bar = ProgressBarOf(owner);
  return bar ? bar->window()->findChild<QLabel*>() : nullptr;
}

// Each test gets a real controller over fake parts. Tests drive it by putting messages in its
// queue, then read the outcome from the widgets, the probe's counters, the files in the folder or
// the log.
class PanelController : public testing::Test {
 protected:
  void SetUp() override {
    // Written before the controller is built, so that it starts with a complete settings file.
    WriteFileText(folder_ / "config.json", ConfigFileText(FullSettings()));
    MakeController();
  }
  // The run function reaches `run_` through `this`, so the controller has to go while the
  // fixture's members still exist.
  void TearDown() override { controller_.reset(); }

  // Runs do what `run_` says, by default last until they are stopped.
  void MakeController(RunEndWait restart_wait = {}) {
    // Assigning alone would build the new controller while the old one still lives, both on the
    // same probe and folder.
    controller_.reset();
    // `run_` is looked up when a run begins, not here: a test may replace it after this call, but
    // not while a run is using it.
    ControllerParts parts = FakeParts(probe_, {[this](FarmConfig& record) { run_(record); }});
    parts.restart_wait = restart_wait;
    controller_ = std::make_unique<AppController>(false, "ignored.json", std::move(parts));
    // The panel registered the log file; the test keeps its own streams.
    RestoreStandardStreams();
    // A failed ASSERT only leaves this helper; the test that called it goes on.
    ASSERT_NE(AppControllerAccess::main_window(*controller_), nullptr);
  }
  void Post(const std::string& command, MessageValue value = {}) {
    AppControllerAccess::msg_queue(*controller_)->Put(command, std::move(value));
    // An empty queue shows that the message was taken. Events are processed meanwhile, and most
    // tests read the effects directly after Post returns.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return AppControllerAccess::msg_queue(*controller_)->Size() == 0; }));
  }

  TempFolder folder_;
  UserFilesIn user_files_{folder_.path()};
  std::shared_ptr<PartsProbe> probe_ = std::make_shared<PartsProbe>();
  std::function<void(FarmConfig&)> run_ = RunUntilStopped;
  std::unique_ptr<AppController> controller_;
};
}  // namespace

TEST_F(PanelController, PanelModeStartsNoRunOfItsOwn) {
  EXPECT_EQ(probe_->factory_calls, 0);
  EXPECT_FALSE(AppControllerAccess::quest_setting(*controller_));
  // The check shows only once events are processed, hence the wait; construction alone need not
  // have made it.
  EXPECT_TRUE(ProcessEventsUntil([&] { return probe_->update_checks == 1; }));
}

TEST_F(PanelController, AStartTheChecksRefuseRunsNothingAndGivesThePanelItsControlsBack) {
  // Built by hand rather than by MakeController, which has no way to replace the start checks.
  controller_.reset();
  ControllerParts parts = FakeParts(probe_, {EndAtOnce});
  parts.start_checks = [](const FarmConfig&) { return false; };
  controller_ = std::make_unique<AppController>(false, "ignored.json", std::move(parts));
  RestoreStandardStreams();
  auto record = std::make_shared<FarmConfig>();
  int finished = 0;
  // The callback is due exactly once even though no run began, because the panel would otherwise
  // wait for an end that never comes.
  record->run.finishingcallback = [&] { ++finished; };
  Post("start_quest", record);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(probe_->factory_calls, 0);
  EXPECT_FALSE(AppControllerAccess::worker_alive(*controller_));
}

// The hourly check announces the same release again and again: the window
// takes the row's height once.
TEST_F(PanelController, UpdateAvailableShowsTheNoticeGrowsTheWindowOnceAndBindsTheDownload) {
  ConfigPanelApp* panel = AppControllerAccess::main_window(*controller_);
  const int height = panel->height();
  // The three notices cover a first version, a newer one and a plain repeat. Only the first
  // carries an md5, so a notice without it must be accepted too.
  Post("update_available", Json{{"version", "1.8.0"}, {"md5", "x"}});
  Post("update_available", Json{{"version", "1.8.1"}});
  Post("update_available", Json{{"version", "1.8.1"}});

  // Growing at each notice would give 150 here instead of 50.
  EXPECT_EQ(panel->height(), height + 50);
  // isVisibleTo asks whether the button would show if the panel did, so the answer does not depend
  // on the panel itself being on screen.
  EXPECT_TRUE(panel->button_auto_download()->isVisibleTo(panel));
  EXPECT_EQ(LoadJson(folder_ / "config.json")["LATEST_VERSION"], "1.8.1");

  // Bound once however often the notice came.
  panel->button_auto_download()->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return probe_->downloads == 1; }));
  // A second binding starts its download on a thread of its own: it is given
  // a while to show, and the test ends as soon as it does.
  EXPECT_FALSE(ProcessEventsUntil([&] { return probe_->downloads > 1; }, std::chrono::milliseconds(200)));
}

TEST_F(PanelController, TheProgressWindowFollowsTheDownload) {
  ConfigPanelApp* panel = AppControllerAccess::main_window(*controller_);
  Post("download_started", std::int64_t{1000});
  QProgressBar* bar = ProgressBarOf(panel);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->window()->windowTitle(), QString::fromUtf8("下载中..."));
  Post("progress", std::int64_t{250});
  // Compares the share, not the raw value, so the bar may use any scale: 25 of a maximum of 100
  // gives 25 * 1000 / 100 = 250, the same as 250 of 1000.
  EXPECT_EQ(bar->value() * 1000 / bar->maximum(), 250);
  Post("download_stalled", std::string("60秒未收到任何数据，正在重试 (1/3)..."));
  EXPECT_EQ(ProgressLabelOf(panel)->text(), QString::fromUtf8("60秒未收到任何数据，正在重试 (1/3)..."));
  // A retry announces the download again and counts from the start: 100 of 1000 bytes is 10.0%,
  // although 250 had been reported before. The label is looked up afresh, so the window may be
  // reused or replaced.
  Post("download_started", std::int64_t{1000});
  Post("progress", std::int64_t{100});
  EXPECT_EQ(ProgressLabelOf(panel)->text(), QString::fromUtf8("100 B / 1000 B (10.0%)"));

  Post("download_complete");
  ASSERT_TRUE(ProcessEventsUntil([&] { return ProgressBarOf(panel) == nullptr; }));
  Post("progress", std::int64_t{500});  // after the window closed: ignored

  // A total of zero must still open a window, though no percentage can be worked out from it.
  Post("download_started", std::int64_t{0});
  EXPECT_NE(ProgressBarOf(panel), nullptr);
}

TEST_F(PanelController, AnErrorClosesTheProgressWindowAndSaysWhyInTheBoxAndInTheLog) {
  ConfigPanelApp* panel = AppControllerAccess::main_window(*controller_);
  Post("download_started", std::int64_t{1000});
  // Begun after the download started, so that the single record expected below can only come from
  // the error.
  const LogCapture log;
  // Has to be armed before Post: the box is modal, and its answer comes from the timer while the
  // message is still being handled.
  const auto seen = AnswerNextMessageBox();
  Post("error", std::string("MD5校验失败"));
  EXPECT_EQ(seen->title, QString::fromUtf8("错误"));
  EXPECT_EQ(seen->text, QString::fromUtf8("MD5校验失败"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return ProgressBarOf(panel) == nullptr; }));
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].level, LogLevel::Error);
  EXPECT_EQ(log.Records()[0].message, "MD5校验失败");
}

// Versions and error texts come from the release site: markup in them is text.
TEST_F(PanelController, TextsFromTheNetworkAreShownAsPlainText) {
  ConfigPanelApp* panel = AppControllerAccess::main_window(*controller_);
  const QString version = QString::fromUtf8("1.8.0.<b>x</b>");
  Post("update_available", Json{{"version", version.toStdString()}});
  auto* label = panel->findChild<QLabel*>("update_text");
  ASSERT_NE(label, nullptr);
  // text() returns the string as it was set, tags included, even for a label that renders markup;
  // that is why the width is compared as well.
  EXPECT_EQ(label->text(), version);
  // Rendered as markup, the tags would take no room.
  EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(version));

  const auto seen = AnswerNextMessageBox();
  Post("error", std::string("更新失败: <a href=\"x\">release.zip</a>"));
  // With AutoText Qt would guess from the content and could turn the anchor into a link.
  EXPECT_EQ(seen->format, Qt::PlainText);
}

// The script replaces the files a run uses: a running run is stopped and its
// end awaited before the script starts; one that does not end in time keeps
// the program as it is, and the user is told what to do.
TEST_F(PanelController, RestartReadyStopsARunningRunAndStartsTheScriptOnlyAfterItsEnd) {
  const std::filesystem::path ended = folder_ / "run_ended";
  const std::filesystem::path restarted = folder_ / "restarted";
  // The marker is touched only if the run's own file is already there, so `restarted` proves the
  // order and not merely that the script ran.
  const std::string script = fmt::format("test -e '{}' && touch '{}'", ended.string(), restarted.string());
  const std::string waiting = "正在等待当前任务停止，之后重启程序...";
  // Declared ahead of the cases because the slow run reads it by reference from its own thread.
  std::unique_ptr<LogCapture> log;
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  const auto end_run = [ended] { WriteFileText(ended, "ended"); };
  // `restarts` also tells whether the main window must be gone, and `lines` is the whole log
  // expected, in order.
  struct Case {
    const char* name;
    std::function<void(FarmConfig&)> run;
    RunEndWait limits;
    bool restarts;
    std::vector<std::string> lines;
  };
  // The first limit is the wait before the user is told, the second the wait before giving up: 200
  // ms appears as 0.2 seconds in the last case's text. That case has to stay last, since its run
  // ignores the stop request and is released only after the loop.
  const Case cases[] = {
      {"StopsAtOnce",
       [&](FarmConfig& record) {
         RunUntilStopped(record);
         end_run();
       },
       {},
       true,
       {}},
      {"StopsSlowly",
       [&](FarmConfig& record) {
         RunUntilStopped(record);
         // Ends once the wait has been reported (or, failing that, later).
         const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         while (std::chrono::steady_clock::now() < deadline) {
           const std::vector<std::string> lines = log->Messages();
           if (std::find(lines.begin(), lines.end(), waiting) != lines.end()) break;
           std::this_thread::sleep_for(std::chrono::milliseconds(5));
         }
         end_run();
       },
       {std::chrono::milliseconds(50), std::chrono::minutes(1)},
       true,
       {waiting}},
      {"DoesNotStop",
       [&](FarmConfig&) {
         released.wait();
         end_run();
       },
       {std::chrono::milliseconds(10), std::chrono::milliseconds(200)},
       false,
       {waiting, "任务未能在0.2秒内停止，程序未重启。请在任务停止后再次点击\"自动下载\"。"}},
  };
  for (const Case& c : cases) {
    // The previous run must be over before its marker is removed and `run_` replaced; it could
    // otherwise write the file again or lose the function it is executing.
    controller_.reset();
    std::filesystem::remove(ended);
    std::filesystem::remove(restarted);
    run_ = c.run;
    MakeController(c.limits);
    Post("start_quest", std::make_shared<FarmConfig>());
    // Without a live run the restart would have nothing to wait for, and the case would test the
    // wrong path.
    ASSERT_TRUE(ProcessEventsUntil([&] { return AppControllerAccess::worker_alive(*controller_); }))
        << c.name;
    // Holding the record keeps its stop flag readable after the restart has closed the window.
    const auto record = AppControllerAccess::quest_setting(*controller_);

    // Replaced while the run still waits for its stop request, which comes only with the message
    // posted below; the slow run therefore reads the new capture.
    log = std::make_unique<LogCapture>();
    AnswerNextMessageBox();
    Post("restart_ready", script);

    EXPECT_TRUE(record->run.forcestoping->IsSet()) << c.name;
    // Checked without waiting, so the script must have finished by the time Post returns.
    EXPECT_EQ(std::filesystem::exists(restarted), c.restarts) << c.name;
    EXPECT_EQ(AppControllerAccess::main_window(*controller_) == nullptr, c.restarts) << c.name;
    EXPECT_EQ(log->Messages(), c.lines) << c.name;
  }
  // Must come before the reset: this run heeds nothing else, and it still uses the future and
  // paths declared above.
  release.set_value();
  // The last run ends on the test's locals.
  controller_.reset();
}

TEST_F(PanelController, RestartReadyRunsTheScriptAfterTheNoticeAndEndsTheWindow) {
  const auto seen = AnswerNextMessageBox();
  const std::string marker = (folder_ / "restarted").string();
  // No run was started here, so the script follows the answered notice directly, with nothing to
  // stop first.
  Post("restart_ready", std::string("touch '" + marker + "'"));
  EXPECT_EQ(seen->title, QString::fromUtf8("更新完成"));
  EXPECT_EQ(seen->text, QString::fromUtf8("新版本已准备就绪，应用程序即将重启！"));
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(AppControllerAccess::main_window(*controller_), nullptr);
}
