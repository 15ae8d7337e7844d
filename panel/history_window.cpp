/*
 * Shows the run history as two tables and two charts, and exports the lap table as CSV. The
 * constructor builds the empty widgets, then reload reads the history file and passes the result
 * to show_history, which fills the tables and replaces the charts. The laps last read stay in
 * laps_, so the export writes what the table shows without reading the file again.
 * OpenHistoryWindow is the way in and keeps to one window per owner.
 */
#include "panel/history_window.h"

#include <QChartView>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include <fmt/format.h>

#include "common/user_files_folder.h"
#include "common/utf8_path.h"
#include "history/history_file.h"
#include "history/history_texts.h"
#include "panel/history_charts.h"
#include "panel/history_csv.h"

namespace tarnell::panel {
using namespace tarnell::common;
using namespace tarnell::history;

namespace {

// The cells are matched to these headings by position only, so a column added or moved here needs
// the same change in LapCells, or in DayCells for the day table. The lap headings also become the
// first line of the CSV file.
const QStringList kLapHeading{"开始", "结束", "目标", "用时(秒)", "战斗", "宝箱", "金币", "游戏重启", "错误"};
const QStringList kDayHeading{"日期", "圈数", "刷图时间", "战斗", "宝箱", "金币"};

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The cells of a lap as the table and the CSV file show them.
QStringList LapCells(const LapRow& lap) {
  // The table and the export share these texts, so both show the lap time rounded to two decimals:
  // 93.456 seconds appears as 93.46.
  return {Text(LocalTimeText(lap.start)), Text(LocalTimeText(lap.end)),
          Text(lap.target_name),          QString::number(lap.seconds, 'f', 2),
          QString::number(lap.battles),   QString::number(lap.chests),
          QString::number(lap.gold),      QString::number(lap.relaunches),
          QString::number(lap.errors)};
}

QStringList DayCells(const DayTotal& day) {
  return {Text(day.day),
          QString::number(day.laps),
          Text(DurationText(day.seconds)),
          QString::number(day.battles),
          QString::number(day.chests),
          QString::number(day.gold)};
}

QTableWidget* MakeTable(const char* name, const QStringList& heading) {
  auto* table = new QTableWidget(0, static_cast<int>(heading.size()));
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(heading);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// The first `text_columns` columns left-aligned, the figures after them right-aligned.
void Fill(QTableWidget* table, const std::vector<QStringList>& rows, int text_columns) {
  // Fewer rows than before drop the surplus items, and setItem below deletes the item it replaces,
  // so a table can be filled again and again without being cleared.
  table->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < table->rowCount(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) {
      auto* item = new QTableWidgetItem(rows[r][c]);
      if (c >= text_columns) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(r, c, item);
    }
}

QWidget* Titled(const char* title, QWidget* content) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(title));
  // The stretch gives all spare height to the content and leaves the caption at its own.
  column->addWidget(content, 1);
  return box;
}

}  // namespace

HistoryWindow::HistoryWindow(std::filesystem::path file, QWidget* owner)
    : QWidget(owner, Qt::Window), file_(std::move(file)) {
  setObjectName("history_window");
  setWindowTitle("统计");
  // The splitter sizes below, 820 and 680, add up to this width.
  resize(1500, 860);
  auto* column = new QVBoxLayout(this);
  build_buttons(column);
  auto* halves = new QSplitter(Qt::Horizontal);
  halves->addWidget(build_tables());
  halves->addWidget(build_charts());
  // The lap table needs its nine columns in sight; the charts take the rest.
  halves->setSizes({820, 680});
  column->addWidget(halves, 1);
  // Has to come last: it writes to the status label, both tables and the chart column, which the
  // builders above create.
  reload();
}

void HistoryWindow::build_buttons(QVBoxLayout* column) {
  auto* row = new QHBoxLayout;
  status_ = new QLabel;
  status_->setObjectName("history_status");
  status_->setWordWrap(true);
  // The stretch lets the message take the free width and pushes both buttons to the right.
  row->addWidget(status_, 1);
  auto* refresh = new QPushButton("刷新");
  refresh->setObjectName("history_refresh_button");
  connect(refresh, &QPushButton::clicked, this, &HistoryWindow::reload);
  row->addWidget(refresh);
  auto* export_button = new QPushButton("导出CSV");
  export_button->setObjectName("history_export_button");
  connect(export_button, &QPushButton::clicked, this, &HistoryWindow::choose_csv_file);
  row->addWidget(export_button);
  column->addLayout(row);
}

QWidget* HistoryWindow::build_tables() {
  auto* tables = new QSplitter(Qt::Vertical);
  day_table_ = MakeTable("day_table", kDayHeading);
  lap_table_ = MakeTable("lap_table", kLapHeading);
  tables->addWidget(Titled("每日统计", day_table_));
  tables->addWidget(Titled("最近的圈 (最新的在前)", lap_table_));
  // Extra height is shared one part to the days and two to the laps.
  tables->setStretchFactor(0, 1);
  tables->setStretchFactor(1, 2);
  return tables;
}

QWidget* HistoryWindow::build_charts() {
  auto* area = new QWidget;
  // Only the empty column is made here; show_history puts the charts in, as they are built anew on
  // each reload.
  charts_ = new QVBoxLayout(area);
  charts_->setContentsMargins(0, 0, 0, 0);
  return area;
}

void HistoryWindow::reload() {
  // Cleared first, so that a file that cannot be opened leaves an empty table and not the laps of
  // the previous read.
  laps_.clear();
  std::vector<DayTotal> days;
  std::vector<double> hour_ends;
  // One moment serves the queries and the chart range alike, so the hours drawn match the laps
  // fetched.
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime chart_start = now.addDays(-kHourChartDays);
  QString status;
  try {
    // Without a connection nothing is read and laps_ stays empty, which leads to the "no history
    // yet" text below, not to an error.
    if (const std::optional<Connection> db = OpenHistoryForReading(file_)) {
      laps_ = LastLaps(db->get(), kShownLaps);
      days = DayTotals(db->get(), static_cast<double>(now.toSecsSinceEpoch()), kShownDays);
      hour_ends = LapEndsSince(db->get(), static_cast<double>(chart_start.toSecsSinceEpoch()));
    }
    status = laps_.empty()
                 ? Text(fmt::format("还没有历史记录: 完成第一圈后, {}里才会有记录.", UserFileName(file_)))
                 : Text(fmt::format("{}: 最近{}圈, 最近{}天", UserFileName(file_), laps_.size(), kShownDays));
  } catch (const HistoryError& error) {
    status = Text(fmt::format("无法读取历史记录{}: {}. 下次运行时程序会把损坏的文件移到一旁并新建一个.",
                              UserFileName(file_), error.what()));
  }
  status_->setText(status);
  // Runs after a HistoryError too, so the tables and charts show whatever was read before it, next
  // to the message.
  show_history(days, hour_ends, chart_start, now);
}

void HistoryWindow::show_history(const std::vector<DayTotal>& days, const std::vector<double>& hour_ends,
                                 const QDateTime& chart_start, const QDateTime& now) {
  std::vector<QStringList> lap_rows;
  for (const LapRow& lap : laps_) lap_rows.push_back(LapCells(lap));
  // The first three columns, start, end and target, are text; in the day table only the date is.
  Fill(lap_table_, lap_rows, 3);
  std::vector<QStringList> day_rows;
  for (const DayTotal& day : days) day_rows.push_back(DayCells(day));
  Fill(day_table_, day_rows, 1);

  // takeAt only takes the item out of the layout. The chart view would stay a child of the area,
  // so the widget and the item are both deleted here; otherwise old charts would pile up with each
  // refresh.
  while (QLayoutItem* item = charts_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  charts_->addWidget(MakeLapsPerHourChart(LapsPerHour(hour_ends, chart_start, now)), 1);
  charts_->addWidget(MakeLapTimeChart(laps_), 1);
}

QString HistoryWindow::export_csv(const QString& file) const {
  std::vector<QStringList> rows;
  for (const LapRow& lap : laps_) rows.push_back(LapCells(lap));
  // With no laps the file still gets its heading line.
  return WriteCsv(file, kLapHeading, rows);
}

void HistoryWindow::choose_csv_file() {
  const QString suggested = Text(PathUtf8(UserFilePath("history.csv")));
  const QString file = QFileDialog::getSaveFileName(this, "导出CSV", suggested, "CSV (*.csv)");
  // An empty name means the dialog was cancelled; the status text stays as it was.
  if (file.isEmpty()) return;
  const QString error = export_csv(file);
  status_->setText(error.isEmpty() ? QString("已导出%1圈到%2").arg(laps_.size()).arg(file)
                                   : QString("导出失败: %1. 请换一个可写的位置再试.").arg(error));
}

HistoryWindow* OpenHistoryWindow(QWidget* owner) {
  // An owner's open window is refreshed and brought to the front instead of opening a second one.
  // Without an owner there is nowhere to search, so each call makes a new window.
  if (auto* open = owner ? owner->findChild<HistoryWindow*>() : nullptr) {
    open->reload();
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* window = new HistoryWindow(HistoryFilePath(), owner);
  // Closing destroys the window, so a closed one is not found by the search above and the next
  // call builds a new one.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

}  // namespace tarnell::panel
