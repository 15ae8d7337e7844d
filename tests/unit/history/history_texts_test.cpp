/*
 * Run endings must survive the way to their stored code and back, and lengths of time must read as
 * clock-like text.
 */
#include "history/history_texts.h"

#include <gtest/gtest.h>

using namespace tarnell::history;

TEST(HistoryTexts, EveryEndingKeepsItsCodeAndHasAText) {
  for (RunEnding ending :
       {RunEnding::Stopped, RunEnding::Finished, RunEnding::HandedOver, RunEnding::Failed}) {
    EXPECT_EQ(RunEndingOfCode(RunEndingCode(ending)), ending);
    EXPECT_FALSE(RunEndingText(ending).empty());
  }
  EXPECT_FALSE(RunEndingOfCode("unknown"));
  EXPECT_EQ(RunEndingText(std::nullopt), "未结束或被强行终止");
}

// Seconds are rounded before they are split, so 59.6 becomes a full minute. Hours do not wrap at
// 24, and a negative length counts as zero.
TEST(HistoryTexts, DurationsAreHoursMinutesAndSeconds) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0, "0:00:00"},   {59.4, "0:00:59"},    {59.6, "0:01:00"},
               {140, "0:02:20"}, {100000, "27:46:40"}, {-3, "0:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}
