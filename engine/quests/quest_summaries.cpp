/*
 * Formats the log lines for finished laps and visits, with times and rates given to two decimals.
 */
#include "engine/quests/quest_summaries.h"

#include <fmt/format.h>

#include "engine/lap_summary.h"

namespace tarnell::engine {

std::string GoldLapSummary(int n, double cost) {
  return fmt::format("第{}次\"7000G\"完成. 该次花费时间{}, 每秒收益:{}Gps.", n, TwoDecimals(cost),
                     TwoDecimals(kGoldPerLap / cost));
}

std::string FordraigLapSummary(int n, double cost) {
  return fmt::format("第{}次\"鸟剑\"完成. 该次花费时间{}.", n, TwoDecimals(cost));
}

std::string RepelVisitSummary(int visits, int interval, double seconds) {
  // The battle count covers all visits so far: 3 visits of 4 cycles give 3 * 4 * 2 = 24.
  return fmt::format("第{}x{}轮\"击退敌势力\"完成, 共计{}场战斗. 该次花费时间{}秒.", visits, interval,
                     visits * interval * 2, TwoDecimals(seconds));
}

}  // namespace tarnell::engine
