#pragma once
// The statistics window's two charts, drawn with Qt Charts: laps per hour
// over the last days, and the lap time of each of the last laps.
#include <QDateTime>
#include <vector>

#include "history/history_records.h"

class QChartView;

namespace tarnell::panel {

struct HourCount {
  QDateTime hour;  // local, on the full hour
  int laps = 0;
};

// Every local hour from the one holding `from` to the one holding `to`, with
// the laps that ended in it (`ends`: seconds since the epoch, any order).
std::vector<HourCount> LapsPerHour(const std::vector<double>& ends, const QDateTime& from,
                                   const QDateTime& to);

// Each hour a step of the height of its laps.
QChartView* MakeLapsPerHourChart(const std::vector<HourCount>& hours);
// The laps oldest to newest (`laps` is newest first), numbered from 1.
QChartView* MakeLapTimeChart(const std::vector<history::LapRow>& laps);

}  // namespace tarnell::panel
