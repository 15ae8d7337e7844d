/*
 * Turns lap records into two chart views. For the hourly chart, LapsPerHour sorts lap end times
 * into local full hours and MakeLapsPerHourChart draws these as a filled staircase;
 * MakeLapTimeChart draws the lap rows directly as a line. Both take their vertical axis from
 * CountAxis and are wrapped by ViewOf. No state is kept between calls, and the caller gets a view
 * without a parent.
 */
#include "panel/history_charts.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>

namespace tarnell::panel {

namespace {

// Drops minutes and below: 14:37:20 becomes 14:00.
QDateTime FullHour(const QDateTime& time) {
  const QTime clock = time.time();
  return QDateTime(time.date(), QTime(clock.hour(), 0), time.timeSpec());
}

QChartView* ViewOf(QChart* chart, const char* name) {
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  auto* view = new QChartView(chart);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(420, 260);
  return view;
}

// From 0 to a little above `top`, with whole-number ticks.
QValueAxis* CountAxis(double top) {
  auto* axis = new QValueAxis;
  // About five steps, each a whole number of at least 1. For a top of 23 the step is 5 and the
  // range ends at 30; for 0 the range is still 0 to 1, never empty.
  const double step = std::max(1.0, std::ceil(top / 5));
  axis->setRange(0, std::max(step, std::ceil(top * 1.1 / step) * step));
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  axis->setLabelFormat("%d");
  return axis;
}

}  // namespace

std::vector<HourCount> LapsPerHour(const std::vector<double>& ends, const QDateTime& from,
                                   const QDateTime& to) {
  std::map<QDateTime, int> counts;
  for (double end : ends)
    counts[FullHour(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(end * 1000)))] += 1;
  std::vector<HourCount> hours;
  // Hours without laps get a 0, so the chart has no gaps: 10:40 to 12:05 gives 10:00, 11:00 and
  // 12:00. Ends outside the range were counted above but are not picked up here.
  for (QDateTime hour = FullHour(from.toLocalTime()); hour <= to.toLocalTime(); hour = hour.addSecs(3600))
    hours.push_back({hour, counts.contains(hour) ? counts[hour] : 0});
  return hours;
}

QChartView* MakeLapsPerHourChart(const std::vector<HourCount>& hours) {
  auto* steps = new QLineSeries;
  int most = 0;
  for (const HourCount& hour : hours) {
    const auto start = static_cast<qreal>(hour.hour.toMSecsSinceEpoch());
    // Two points of equal height make the flat top of an hour; the next hour starts at the same x,
    // which draws the vertical edge.
    steps->append(start, hour.laps);
    steps->append(start + 3600.0 * 1000, hour.laps);
    most = std::max(most, hour.laps);
  }
  auto* area = new QAreaSeries(steps);
  // The area draws the line but does not own it.
  steps->setParent(area);
  area->setName("每小时圈数");
  auto* chart = new QChart;
  chart->setTitle("每小时完成的圈数");
  chart->addSeries(area);
  auto* time = new QDateTimeAxis;
  // A tick a day at most: longer labels would not fit.
  time->setFormat("MM-dd HH:mm");
  time->setTickCount(std::clamp(static_cast<int>(hours.size() / 24) + 1, 2, 5));
  // The extra hour leaves room for the last step, which reaches to the end of its hour.
  if (!hours.empty()) time->setRange(hours.front().hour, hours.back().hour.addSecs(3600));
  chart->addAxis(time, Qt::AlignBottom);
  chart->addAxis(CountAxis(most), Qt::AlignLeft);
  area->attachAxis(time);
  area->attachAxis(chart->axes(Qt::Vertical).front());
  return ViewOf(chart, "laps_per_hour_chart");
}

QChartView* MakeLapTimeChart(const std::vector<history::LapRow>& laps) {
  auto* line = new QLineSeries;
  line->setName("每圈用时");
  line->setPointsVisible(true);
  double longest = 0;
  int number = 0;
  for (auto lap = laps.rbegin(); lap != laps.rend(); ++lap) {
    line->append(++number, lap->seconds);
    longest = std::max(longest, lap->seconds);
  }
  auto* chart = new QChart;
  chart->setTitle(QString("最近%1圈每圈用时 (秒)").arg(laps.size()));
  chart->addSeries(line);
  auto* order = new QValueAxis;
  order->setTitleText("圈 (从旧到新)");
  order->setLabelFormat("%d");
  // At least 1 to 2, so that no laps or a single one still give the axis a width.
  order->setRange(1, std::max(number, 2));
  chart->addAxis(order, Qt::AlignBottom);
  chart->addAxis(CountAxis(longest), Qt::AlignLeft);
  line->attachAxis(order);
  line->attachAxis(chart->axes(Qt::Vertical).front());
  return ViewOf(chart, "lap_time_chart");
}

}  // namespace tarnell::panel
