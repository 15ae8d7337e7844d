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

std::string SummaryNumber(double value) {
  std::string text = TwoDecimals(value);
  if (text.ends_with('0')) text.pop_back();
  if (text.ends_with('0') && text[text.size() - 2] != '.') text.pop_back();
  return text;
}

std::string LapSummary(const LapFigures& f) {
  std::string text = fmt::format("已完成{}次\"{}\"地下城.\n", f.completed_laps, f.target_name);
  text +=
      fmt::format("总计{}秒.上次用时:{}秒.\n", SummaryNumber(f.total_seconds), SummaryNumber(f.lap_seconds));
  if (f.chests > 0) {
    text += fmt::format("箱子效率{}秒/箱.\n", SummaryNumber(f.total_seconds / f.chests));
    text +=
        fmt::format("累计开箱{}次,开箱平均耗时{}秒.\n", f.chests, SummaryNumber(f.chest_seconds / f.chests));
  }
  if (f.battles > 0) {
    text +=
        fmt::format("累计战斗{}次.战斗平均用时{}秒.", f.battles, SummaryNumber(f.battle_seconds / f.battles));
  }
  return text;
}

}  // namespace tarnell::engine
