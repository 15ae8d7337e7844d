/*
 * Works out whether an unattended run has reached one of its limits, and words the message for it.
 * All moments are seconds on the run's clock, and the time of day is turned into such a moment by
 * counting ahead from the start of the run.
 */
#include "engine/stop_conditions.h"

#include <fmt/format.h>

#include <regex>

namespace tarnell::engine {

namespace {
constexpr int kSecondsPerDay = 86400;
}  // namespace

std::optional<int> ParseTimeOfDay(const std::string& text) {
  static const std::regex pattern("([01]?[0-9]|2[0-3]):([0-5][0-9])");
  std::smatch parts;
  // The whole text must match, so std::stoi only sees one or two digits: "06:30" gives 390, while
  // "24:00" and "6:5" give nothing.
  if (!std::regex_match(text, parts, pattern)) return std::nullopt;
  return std::stoi(parts[1]) * 60 + std::stoi(parts[2]);
}

double NextTimeOfDay(double start, int start_seconds_of_day, int minute_of_day) {
  int ahead = minute_of_day * 60 - start_seconds_of_day;
  // A start at 23:00 (82800) with a stop at 06:30 (23400) gives -59400, which becomes 27000
  // seconds, or 7.5 hours. A stop time equal to the start also moves to the next day.
  if (ahead <= 0) ahead += kSecondsPerDay;
  return start + ahead;
}

std::optional<std::string> ReachedStopCondition(const common::FarmConfig& s, double now,
                                                int start_seconds_of_day) {
  // Zero or less switches a limit off. When several are reached at once, the first one tested here
  // supplies the message.
  if (s.options.stopafterlaps > 0 && s.run.lapsdone >= s.options.stopafterlaps)
    return fmt::format("已完成设定的{}次, 停止运行.", s.options.stopafterlaps);
  if (s.options.stopafterhours > 0 && now - s.run.runstart >= s.options.stopafterhours * 3600.0)
    return fmt::format("已运行设定的{}小时, 停止运行.", s.options.stopafterhours);
  if (const std::optional<int> minute = ParseTimeOfDay(s.options.stopattime);
      minute && now >= NextTimeOfDay(s.run.runstart, start_seconds_of_day, *minute))
    return fmt::format("已到设定的停止时间{}, 停止运行.", s.options.stopattime);
  return std::nullopt;
}

std::string RunTotals(const common::RunState& run, double now) {
  const int minutes = static_cast<int>((now - run.runstart) / 60);
  return fmt::format("共完成{}次, 运行{}小时{}分钟, 战斗{}次, 宝箱{}个.", run.lapsdone, minutes / 60,
                     minutes % 60, run.countercombat, run.counterchest);
}

}  // namespace tarnell::engine
