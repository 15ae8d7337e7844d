/*
 * Turns run endings, times and durations into text, and stored ending codes back into endings. One
 * table serves both directions, so code and display text stay together.
 */
#include "history/history_texts.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "common/clock.h"
#include "common/local_time.h"

namespace tarnell::history {

namespace {

struct EndingName {
  RunEnding ending;
  const char* code;
  const char* text;
};

// The codes are what the runs table holds: changing one makes rows already written read back as an
// absent ending. The texts are only shown.
constexpr EndingName kEndings[] = {
    {RunEnding::Stopped, "stopped", "已停止"},
    {RunEnding::Finished, "finished", "任务结束"},
    {RunEnding::HandedOver, "handed_over", "转入7000G"},
    {RunEnding::Failed, "failed", "出错停止"},
};

}  // namespace

const char* RunEndingCode(RunEnding ending) {
  for (const EndingName& name : kEndings)
    if (name.ending == ending) return name.code;
  return "";
}

std::optional<RunEnding> RunEndingOfCode(const std::string& code) {
  for (const EndingName& name : kEndings)
    if (code == name.code) return name.ending;
  return std::nullopt;
}

std::string RunEndingText(const std::optional<RunEnding>& ending) {
  if (!ending) return "未结束或被强行终止";
  for (const EndingName& name : kEndings)
    if (name.ending == *ending) return name.text;
  return "";
}

std::string LocalTimeText(double seconds_since_epoch) {
  return common::FormatLocalTime(common::SystemTimeOf(seconds_since_epoch), "%Y-%m-%d %H:%M:%S");
}

std::string DurationText(double seconds) {
  // Rounded before it is split, so 59.7 gives 0:01:00 and not 0:00:60; 3725.6 becomes 3726 and
  // gives 1:02:06. Negative durations show as 0:00:00.
  const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
  return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

}  // namespace tarnell::history
