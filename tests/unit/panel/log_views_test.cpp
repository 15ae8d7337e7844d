// The log view and the summary view fed by the logger from any thread.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <atomic>
#include <thread>

#include "common/log.h"
#include "common/log_output.h"
#include "common/log_repeats.h"
#include "panel/display_settings.h"
#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

class LogViewsTest : public PanelTest {
 protected:
  // A record with a line break counts as two entries here. Splitting an empty text still gives one
  // empty entry, so the tests that skip the first `before` lines rely on the panel having logged
  // something while it was built.
  QStringList LogLines() { return Find<QPlainTextEdit>("log_display")->toPlainText().split('\n'); }
  QString Summary() { return Find<QPlainTextEdit>("summary_log_display")->toPlainText(); }
};

TEST_F(LogViewsTest, LevelsAndSummaryFlagPickTheViews) {
  MakePanel();
  const qsizetype before = LogLines().size();
  LOG_DEBUG("调试信息");
  LOG_INFO("普通信息");
  LOG_SUMMARY("第1次地下城完成\n战斗: 3");
  LOG_ERROR("出错了");
  Settle();

  const QStringList added = LogLines().mid(before);
  // Three of the four records arrive and give four lines: the debug record is left out and the
  // summary takes two lines.
  EXPECT_EQ(added, QStringList({"普通信息", "第1次地下城完成", "战斗: 3", "出错了"}));
  EXPECT_EQ(Summary(), "第1次地下城完成\n战斗: 3");

  LOG_SUMMARY("第2次地下城完成");
  LOG_INFO("不是总结");
  Settle();
  // A new summary replaces the previous one, while a plain info record leaves the summary view as
  // it is.
  EXPECT_EQ(Summary(), "第2次地下城完成");
}

TEST_F(LogViewsTest, RecordsFromWorkersArriveInOrderWithoutWaitingForTheUiThread) {
  MakePanel();
  const qsizetype before = LogLines().size();
  constexpr int kLines = 200;
  std::atomic<bool> done = false;
  // The UI thread is busy joining; a logger that waited for it would hang here.
  std::thread worker([&] {
    for (int i = 0; i < kLines; ++i) LOG_INFO("第" + std::to_string(i) + "行");
    done = true;
  });
  worker.join();
  EXPECT_TRUE(done);
  Settle();

  const QStringList added = LogLines().mid(before);
  // Stops the test on a wrong count, because the loop below indexes the list up to kLines.
  ASSERT_EQ(added.size(), kLines);
  for (int i = 0; i < kLines; ++i) EXPECT_EQ(added[i].toStdString(), "第" + std::to_string(i) + "行");
}

TEST_F(LogViewsTest, AFloodOfOneLineShowsItUpToTheLimitThenItsCount) {
  MakePanel();
  const qsizetype before = LogLines().size();
  for (int i = 0; i < kRepeatsWritten + 500; ++i) LOG_ERROR("adb程序序不存在: ");
  LOG_INFO("模拟器(应该)启动完毕.");
  FlushLogRepeats();
  Settle();

  QStringList expected;
  for (int i = 0; i < kRepeatsWritten; ++i) expected << "adb程序序不存在: ";
  expected << "模拟器(应该)启动完毕."
           << "adb程序序不存在: （重复了500次）";
  EXPECT_EQ(LogLines().mid(before), expected);
}

TEST_F(LogViewsTest, ViewsAreReadOnlyAndScrollToTheEnd) {
  MakePanel();
  for (int i = 0; i < 100; ++i) LOG_INFO("行" + std::to_string(i));
  Settle();
  auto* view = Find<QPlainTextEdit>("log_display");
  EXPECT_TRUE(view->isReadOnly());
  EXPECT_TRUE(Find<QPlainTextEdit>("summary_log_display")->isReadOnly());
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
  // Without this check the previous one would also pass on a view too short to scroll, where value
  // and maximum are both 0.
  EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(LogViewsTest, RecordsAfterThePanelIsGoneAreDropped) {
  MakePanel();
  panel_.reset();
  LOG_INFO("面板已关闭");
  Settle();
  // The capture still receives the record, so logging itself goes on after the panel and its views
  // are destroyed.
  EXPECT_EQ(CountMessages("面板已关闭"), 1);
}

}  // namespace
