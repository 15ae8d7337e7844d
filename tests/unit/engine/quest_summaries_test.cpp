/*
 * Checks both quest texts by worked figures: 7000 / 350 seconds is 20.00 a second, and 2 x 3
 * rounds of two battles make 12.
 */
#include "engine/quests/quest_summaries.h"

#include <gtest/gtest.h>

using namespace tarnell::engine;

TEST(QuestSummaries, GoldRateIsSevenThousandOverTheLapsSeconds) {
  EXPECT_EQ(GoldLapSummary(3, 350), "第3次\"7000G\"完成. 该次花费时间350.00, 每秒收益:20.00Gps.");
  EXPECT_EQ(GoldLapSummary(1, 299.996), "第1次\"7000G\"完成. 该次花费时间300.00, 每秒收益:23.33Gps.");
}

TEST(QuestSummaries, RepelCountsTwoBattlesPerCycle) {
  EXPECT_EQ(RepelVisitSummary(2, 3, 401.5), "第2x3轮\"击退敌势力\"完成, 共计12场战斗. 该次花费时间401.50秒.");
  EXPECT_EQ(RepelVisitSummary(1, 1, 60), "第1x1轮\"击退敌势力\"完成, 共计2场战斗. 该次花费时间60.00秒.");
}
