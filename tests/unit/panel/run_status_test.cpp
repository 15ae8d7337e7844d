// The status line under the start button and the first figures in the
// summary view, fed as a run feeds them: from its worker thread.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "common/farm_config.h"
#include "common/log.h"
#include "engine/lap_summary.h"
#include "panel/display_settings.h"
#include "panel/run_status.h"
#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

// Feeds progress reports to a panel from a short-lived thread and reads the status line and the
// summary view back. Start() takes the run's record from the queue. Report() calls its
// progresscallback on a worker, joins it and then runs Settle(), because a report shows only after
// the UI thread has handled it. A LinkChange sets the connection part of the line. RunFigures set
// the lap and, until a lap summary is logged, the first figures. The finishingcallback stops the
// clock.
class RunStatusTest : public PanelTest {
 protected:
  std::shared_ptr<FarmConfig> Start() {
    QTest::mouseClick(Find<QPushButton>("start_stop_btn"), Qt::LeftButton);
    std::optional<Message> message = queue_->TryTake();
    EXPECT_TRUE(message && message->command == "start_quest");
    if (!message) return nullptr;
    return std::get<std::shared_ptr<FarmConfig>>(message->value);
  }
  // As the worker reports: from a thread of its own.
  static void Report(const std::shared_ptr<FarmConfig>& record, const RunProgress& progress) {
    std::thread worker([record, progress] { record->run.progresscallback(progress); });
    worker.join();
    Settle();
  }
  QString Status() { return Find<QLabel>("run_status_label")->text(); }
  std::string Summary() { return Find<QPlainTextEdit>("summary_log_display")->toPlainText().toStdString(); }
};

TEST(RunStatusTexts, TimeAndLapAsTheLineShowsThem) {
  EXPECT_EQ(RunningTime(0), "0:00:00");
  // Times are in milliseconds and a started second is dropped: 65'999 is 65 whole seconds, shown
  // as 0:01:05. In the same way 3'725'000 is 3725 seconds, which is 1:02:05.
  EXPECT_EQ(RunningTime(65'999), "0:01:05");
  EXPECT_EQ(RunningTime(3'725'000), "1:02:05");
  EXPECT_EQ(RunningTime(36'000'000), "10:00:00");
  // Lap 0 means that no lap has begun, and the line says 准备中 instead of giving a number.
  EXPECT_EQ(RunningLine("水晶洞窟", 0, 5'000), "水晶洞窟 · 准备中 · 已运行 0:00:05");
  EXPECT_EQ(RunningLine("水晶洞窟", 3, 5'000), "水晶洞窟 · 第3轮 · 已运行 0:00:05");
  EXPECT_EQ(StatusText("127.0.0.1:16384", "x"), "已连接 127.0.0.1:16384\nx");
  EXPECT_EQ(StatusText(std::nullopt, "x"), "未连接\nx");
}

TEST_F(RunStatusTest, TheLineFollowsTheLinkTheLapAndTheRunsEnd) {
  MakePanel();
  EXPECT_EQ(Status(), "未连接\n未运行");

  const auto record = Start();
  ASSERT_TRUE(record && record->run.progresscallback);
  // The last digit is left open, so the test passes however many seconds under ten have gone by.
  EXPECT_TRUE(Status().startsWith(QString("未连接\n") + kFirstQuest + " · 准备中 · 已运行 0:00:0"));

  Report(record, LinkChange{"127.0.0.1:16384"});
  EXPECT_TRUE(Status().startsWith(QString("已连接 127.0.0.1:16384\n") + kFirstQuest + " · 准备中 · "));
  Report(record, RunFigures{2, 0, 0, 0, 0});
  EXPECT_TRUE(Status().contains(" · 第2轮 · 已运行 ")) << Status().toStdString();
  // A reconnect under way.
  Report(record, LinkChange{});
  // A LinkChange without an address means that the link is down.
  EXPECT_TRUE(Status().startsWith("未连接\n")) << Status().toStdString();

  // The clock goes on between reports.
  const QString before = Status();
  // Up to 2.5 seconds leave room for more than one step of a clock that shows whole seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Status() != before; }, 2500));

  std::thread worker([record] { record->run.finishingcallback(); });
  worker.join();
  Settle();
  EXPECT_TRUE(Status().startsWith("未连接\n已停止 · 共运行 0:00:0")) << Status().toStdString();
  const QString stopped = Status();
  // Longer than one second, so a clock that was still running would have changed the text.
  QTest::qWait(1100);
  EXPECT_EQ(Status(), stopped);
}

TEST_F(RunStatusTest, FirstFiguresBeforeTheFirstLapSummaryThenTheSummariesOnly) {
  MakePanel();
  const auto record = Start();
  ASSERT_TRUE(record);
  Report(record, RunFigures{1, 0, 0, 0, 0});
  // A lap that has begun without a battle or a chest gives no figures worth showing, so the
  // introduction stands alone.
  EXPECT_EQ(Summary(), MakeIntroduction());

  // The help text stays above them: it still marks "no lap summary yet".
  const RunFigures first_battle{1, 1, 0, 42, 0};
  Report(record, first_battle);
  EXPECT_EQ(Summary(),
            MakeIntroduction() + "\n\n" + tarnell::engine::FirstFiguresSummary(kFirstQuest, first_battle));

  LOG_SUMMARY("已完成1次\"水晶洞窟\"地下城.");
  Settle();
  Report(record, RunFigures{2, 2, 1, 80, 9});
  // Once a lap summary has been logged, later figures must not replace it or be added to it.
  EXPECT_EQ(Summary(), "已完成1次\"水晶洞窟\"地下城.");
}

TEST_F(RunStatusTest, TheGoldRoutineBeforeAnyLapStillSaysNoDungeonWasDone) {
  MakePanel();
  const auto record = Start();
  ASSERT_TRUE(record);
  Report(record, RunFigures{1, 3, 1, 90, 8});
  // The figures in the summary view are not a lap summary, so the closing text must not quote them
  // as a completed dungeon.
  panel_->turn_to_7000G();
  Settle();
  EXPECT_TRUE(Find<QLabel>("closing_text")->text().contains("唔, 看起来一次成功的地下城都没有完成."));
  // The routine's name takes the place of the quest's in the status line, while the lap number
  // stays.
  EXPECT_TRUE(Status().contains("\n7000G · 第1轮 · ")) << Status().toStdString();
}

TEST_F(RunStatusTest, ALaterRunShowsItsOwnFiguresAndNoneOfAnEarlierOnes) {
  MakePanel();
  const auto first = Start();
  ASSERT_TRUE(first);
  first->run.finishingcallback();
  Settle();
  LOG_SUMMARY("已完成4次\"水晶洞窟\"地下城.");
  Settle();

  const auto second = Start();
  ASSERT_TRUE(second);
  // These come through the first run's record after the second run has started. They must be
  // dropped, or the line would show lap 9 and a link the second run does not have.
  Report(first, RunFigures{9, 9, 9, 9, 9});
  Report(first, LinkChange{"emulator-5554"});
  EXPECT_TRUE(Status().startsWith(QString("未连接\n") + kFirstQuest + " · 准备中 · "))
      << Status().toStdString();
  EXPECT_EQ(Summary(), "已完成4次\"水晶洞窟\"地下城.");

  // A new run replaces the last run's summary with its own first figures.
  const RunFigures chest{1, 0, 1, 0, 12};
  Report(second, chest);
  // The figures stand alone here. The introduction is kept above them only while no summary has
  // yet replaced it.
  EXPECT_EQ(Summary(), tarnell::engine::FirstFiguresSummary(kFirstQuest, chest));
}

TEST_F(RunStatusTest, TheViewsTakeTheExtraWidthAndTheSettingsKeepTheirs) {
  MakePanel();
  // The layout gives the widgets their real sizes when the window is shown, so widths read before
  // that would mean little.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
  auto* settings = Find<QWidget>("main_frame");
  auto* log_view = Find<QWidget>("log_display");
  auto* summary = Find<QWidget>("summary_log_display");
  // At the first size the log view is its 34 characters wide.
  EXPECT_EQ(log_view->width(), log_view->sizeHint().width());

  panel_->resize(1000, 800);
  Settle();
  EXPECT_EQ(settings->width(), settings->sizeHint().width());
  // The log view takes what the settings frame leaves of the 1000 pixels, with 40 allowed for
  // margins and gaps.
  EXPECT_GE(log_view->width(), 1000 - settings->width() - 40);
  EXPECT_EQ(summary->width(), log_view->width());
  EXPECT_GT(log_view->height(), 400);
}

}  // namespace
