#pragma once
// A line that floods the log is counted, not written: once the same line (its
// level, place and text) comes more than kRepeatsWritten times within a
// minute, it is held and written at most once a minute with "（重复了N次）",
// N being how many records that one line stands for. Lines that repeat a few
// times pass unchanged. Not thread-safe: the logger holds it under its lock.
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/log.h"

namespace tarnell::common {

// Above what the program's own lines reach: the busiest, "匹配程度不足阈值."
// of the template checks, comes about 130 times a minute in a farming run and
// about 500 in a search that finds nothing; a loop that never waits writes
// thousands a second.
inline constexpr int kRepeatsWritten = 1000;
inline constexpr std::chrono::seconds kRepeatWindow{60};

// "text（重复了N次）"
std::string WithRepeatCount(const std::string& message, long count);

class RepeatedLines {
 public:
  // A steady time, so that a change of the system's clock cannot hold a count back.
  using Moment = std::chrono::steady_clock::time_point;

  // The records to write now, in order: the counts of other lines whose
  // minute has passed, then this record unless it is being counted.
  std::vector<LogRecord> Admit(LogRecord record, Moment now);
  // The counts held, as records; every line starts afresh afterwards.
  std::vector<LogRecord> Flush();

 private:
  struct Line {
    Line() = default;
    Line(Moment start, int seen) : window_start(start), in_window(seen) {}
    Moment window_start;
    int in_window = 0;
    bool counting = false;
    Moment written;    // the last count, or the start of the minute the counting began in
    long held = 0;     // records since, not written
    LogRecord last{};  // the newest of them
  };

  // Writes the count of a counting line; false when the line has calmed down
  // and is to be forgotten.
  static bool WriteCount(Line& line, Moment now, std::vector<LogRecord>& out);
  void WriteDueCounts(const std::string& except, Moment now, std::vector<LogRecord>& out);
  void ForgetQuietLines(Moment now);

  std::unordered_map<std::string, Line> lines_;
  std::vector<std::string> counting_;  // keys of the lines being counted
  Moment last_sweep_;
};

}  // namespace tarnell::common
