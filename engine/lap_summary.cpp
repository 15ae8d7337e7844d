/*
 * Turns run figures into the text of the lap summaries. Both summaries share the chest and battle
 * lines, and their averages go through SummaryNumber, so numbers look alike in each.
 */
#include "engine/lap_summary.h"

#include <cstdio>

#include <fmt/format.h>

namespace tarnell::engine {

std::string TwoDecimals(double value) {
  // printf rounds the exact binary value, ties to even, which is what the
  // summaries promise; fmt's fixed precision gives no such guarantee.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// Drops a trailing zero but keeps one digit after the point: 60.25 stays, 12.30 becomes 12.3 and
// 7.00 becomes 7.0.
std::string SummaryNumber(double value) {
  std::string text = TwoDecimals(value);
  if (text.ends_with('0')) text.pop_back();
  if (text.ends_with('0') && text[text.size() - 2] != '.') text.pop_back();
  return text;
}

namespace {

// The caller must make sure chests is above 0, as it is the divisor: 90 seconds over 4 chests
// gives 22.5.
std::string ChestLine(int chests, double chest_seconds) {
  return fmt::format("累计开箱{}次,开箱平均耗时{}秒.\n", chests, SummaryNumber(chest_seconds / chests));
}

std::string BattleLine(int battles, double battle_seconds) {
  return fmt::format("累计战斗{}次.战斗平均用时{}秒.", battles, SummaryNumber(battle_seconds / battles));
}

}  // namespace

std::string LapSummary(const LapFigures& f) {
  std::string text = fmt::format("已完成{}次\"{}\"地下城.\n", f.completed_laps, f.target_name);
  text +=
      fmt::format("总计{}秒.上次用时:{}秒.\n", SummaryNumber(f.total_seconds), SummaryNumber(f.lap_seconds));
  if (f.chests > 0) {
    // Divides the whole run time, not just the time spent on chests as ChestLine does.
    text += fmt::format("箱子效率{}秒/箱.\n", SummaryNumber(f.total_seconds / f.chests));
    text += ChestLine(f.chests, f.chest_seconds);
  }
  if (f.battles > 0) text += BattleLine(f.battles, f.battle_seconds);
  return text;
}

std::string FirstFiguresSummary(const std::string& target_name, const common::RunFigures& f) {
  std::string text = fmt::format("\"{}\"的第一轮进行中.\n", target_name);
  if (f.chests > 0) text += ChestLine(f.chests, f.chest_seconds);
  if (f.battles > 0) text += BattleLine(f.battles, f.battle_seconds);
  // The battle line has no line break, so this matters when the heading or chest line comes last.
  if (text.ends_with('\n')) text.pop_back();
  return text;
}

}  // namespace tarnell::engine
