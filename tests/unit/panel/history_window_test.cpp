// The "统计" window on a history of 200 laps over ten days, written through
// the production recorder: its tables, its two charts, "导出CSV", the
// panel's button, and a picture of it for a person to look at (in the test's
// folder, or in the folder that TARNELL_PANEL_SCREENSHOTS names).
#include <QAreaSeries>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <numeric>

#include "common/clock.h"
#include "common/utf8_path.h"
#include "history/history_texts.h"
#include "panel/history_charts.h"
#include "panel/history_csv.h"
#include "panel/history_window.h"
#include "tests/support/generated_history.h"
#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::common;
using namespace tarnell::history;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

constexpr int kLaps = 200;
constexpr int kDays = 10;

class HistoryWindowTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    now_ = SystemClock().Now();
    WriteGeneratedHistory(folder_ / "history.sqlite", kLaps, now_, kDays);
    // A window of its own, which the fixture's tear-down deletes with the others.
    window_ = new HistoryWindow(folder_ / "history.sqlite", nullptr);
  }
  template <typename T>
  T* In(const char* name) {
    T* widget = window_->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // The chart's one series as points.
  QList<QPointF> Points(const char* chart) {
    QAbstractSeries* series = In<QChartView>(chart)->chart()->series().front();
    if (auto* area = qobject_cast<QAreaSeries*>(series)) return area->upperSeries()->points();
    return qobject_cast<QLineSeries*>(series)->points();
  }

  double now_ = 0;
  HistoryWindow* window_ = nullptr;
};

}  // namespace

TEST_F(HistoryWindowTest, ShowsTheLastLapsNewestFirstAndTheDaysTotals) {
  auto* laps = In<QTableWidget>("lap_table");
  ASSERT_EQ(laps->rowCount(), kLaps);
  EXPECT_EQ(laps->item(0, 1)->text().toStdString(), LocalTimeText(now_));
  EXPECT_EQ(laps->item(0, 2)->text(), "7000G");
  EXPECT_EQ(laps->item(0, 3)->text(), "149.00");
  EXPECT_EQ(laps->item(0, 6)->text(), "7000");
  EXPECT_EQ(laps->item(kLaps - 1, 2)->text(), "苔藓地窖");
  EXPECT_EQ(laps->item(kLaps - 1, 3)->text(), "100.00");

  auto* days = In<QTableWidget>("day_table");
  ASSERT_GE(days->rowCount(), kDays);
  ASSERT_LE(days->rowCount(), kDays + 1);
  int counted = 0, gold = 0;
  for (int row = 0; row < days->rowCount(); ++row) {
    counted += days->item(row, 1)->text().toInt();
    gold += days->item(row, 5)->text().toInt();
  }
  EXPECT_EQ(counted, kLaps);
  EXPECT_EQ(gold, kLaps / 5 * 7000);
  EXPECT_NE(In<QLabel>("history_status")->text().indexOf("最近200圈"), -1);
}

TEST_F(HistoryWindowTest, ChartsLapsPerHourOfTheLastDaysAndEachLapsTime) {
  const QList<QPointF> hours = Points("laps_per_hour_chart");
  // Two points a step: each hour of the last days from its start to its end.
  ASSERT_GE(hours.size(), 2 * 24 * kHourChartDays);
  double laps = 0;
  for (int i = 0; i < hours.size(); i += 2) {
    EXPECT_EQ(hours[i].y(), hours[i + 1].y());
    EXPECT_DOUBLE_EQ(hours[i + 1].x() - hours[i].x(), 3600.0 * 1000);
    laps += hours[i].y();
  }
  // Twenty laps a day.
  EXPECT_NEAR(laps, kLaps / kDays * kHourChartDays, 1);

  const QList<QPointF> times = Points("lap_time_chart");
  ASSERT_EQ(times.size(), kLaps);
  for (int i = 0; i < kLaps; ++i) {
    EXPECT_EQ(times[i].x(), i + 1);
    EXPECT_EQ(times[i].y(), 100 + i % 50);
  }
}

TEST_F(HistoryWindowTest, LapsPerHourCountsEveryHourOfTheSpan) {
  const QDateTime from = QDateTime::fromSecsSinceEpoch(1'800'000'000);
  const double start = static_cast<double>(from.toSecsSinceEpoch());
  const auto hours =
      LapsPerHour({start + 10, start + 20, start + 7300, start + 99999}, from, from.addSecs(3 * 3600));
  ASSERT_EQ(hours.size(), 4u);
  std::vector<int> counts;
  for (const HourCount& hour : hours) {
    EXPECT_EQ(hour.hour.time().minute(), 0);
    counts.push_back(hour.laps);
  }
  // The hours are those of the local clock: where its zone is not a whole
  // hour off, a lap falls into the hour its minute says.
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 3);
}

TEST_F(HistoryWindowTest, ExportCsvWritesTheTable) {
  const QString file = QString::fromStdString(PathUtf8(folder_ / "导出.csv"));
  EXPECT_EQ(window_->export_csv(file), "");
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kLaps + 1);
  EXPECT_EQ(lines[0], "开始,结束,目标,用时(秒),战斗,宝箱,金币,游戏重启,错误");
  auto* laps = In<QTableWidget>("lap_table");
  for (int row : {0, 1, kLaps - 1}) {
    QStringList cells;
    for (int column = 0; column < laps->columnCount(); ++column) cells << laps->item(row, column)->text();
    EXPECT_EQ(lines[row + 1], cells.join(','));
  }
  // A folder that does not exist gives the reason, not a file.
  EXPECT_NE(window_->export_csv(QString::fromStdString(PathUtf8(folder_ / "none" / "x.csv"))), "");
}

TEST(HistoryCsv, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(CsvLine({"a", "b,c", "say \"hi\"", "two\nlines", "巨人"}),
            "a,\"b,c\",\"say \"\"hi\"\"\",\"two\nlines\",巨人\r\n");
}

TEST_F(HistoryWindowTest, ThePanelsButtonOpensTheWindowOnceAndSaysWhenThereIsNoHistory) {
  std::filesystem::remove(folder_ / "history.sqlite");
  std::filesystem::remove(folder_ / "history.sqlite-wal");
  std::filesystem::remove(folder_ / "history.sqlite-shm");
  ConfigPanelApp& panel = MakePanel();
  auto* button = Find<QPushButton>("history_button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "统计");
  button->click();
  button->click();
  const auto windows = panel.findChildren<HistoryWindow*>();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows.front()->isVisible());
  EXPECT_EQ(windows.front()->windowTitle(), "统计");
  EXPECT_EQ(windows.front()->findChild<QLabel*>("history_status")->text(),
            "还没有历史记录: 完成第一圈后, history.sqlite里才会有记录.");
  EXPECT_EQ(windows.front()->findChild<QTableWidget*>("lap_table")->rowCount(), 0);
}

TEST_F(HistoryWindowTest, Screenshot) {
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  QTest::qWait(200);
  const QByteArray chosen = qgetenv("TARNELL_PANEL_SCREENSHOTS");
  const QString folder = chosen.isEmpty() ? QString::fromStdString(PathUtf8(folder_)) : QString(chosen);
  QDir().mkpath(folder);
  const QImage picture = window_->grab().toImage();
  EXPECT_TRUE(picture.save(folder + "/history_window.png"));
  EXPECT_EQ(picture.size(), window_->size() * window_->devicePixelRatio());
}
