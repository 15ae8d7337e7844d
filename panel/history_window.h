#pragma once
// The "统计" window: what the farm earned, read from the lap history. The
// last laps newest first, the totals of each day, laps per hour over the last
// days and the time of each of the last laps; "导出CSV" writes the lap table.
// The history is read when the window opens and on "刷新".
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "history/history_queries.h"
#include "history/history_records.h"

class QLabel;
class QTableWidget;
class QVBoxLayout;

namespace tarnell::panel {

// How much the window shows.
inline constexpr int kShownLaps = 200;
inline constexpr int kShownDays = 14;
inline constexpr int kHourChartDays = 7;

class HistoryWindow final : public QWidget {
  Q_OBJECT

 public:
  HistoryWindow(std::filesystem::path file, QWidget* owner);

  // Reads the history again.
  void reload();
  // Writes the lap table to `file`; the error text, or empty when written.
  QString export_csv(const QString& file) const;

 private:
  void build_buttons(QVBoxLayout* column);
  QWidget* build_tables();
  QWidget* build_charts();
  void choose_csv_file();
  void show_history(const std::vector<history::DayTotal>& days, const std::vector<double>& hour_ends,
                    const QDateTime& chart_start, const QDateTime& now);

  std::filesystem::path file_;
  std::vector<history::LapRow> laps_;
  QLabel* status_ = nullptr;
  QTableWidget* day_table_ = nullptr;
  QTableWidget* lap_table_ = nullptr;
  QVBoxLayout* charts_ = nullptr;
};

// Shows the window of `owner` on history.sqlite, deleted when closed; a
// window already open there is raised and read again instead.
HistoryWindow* OpenHistoryWindow(QWidget* owner);

}  // namespace tarnell::panel
