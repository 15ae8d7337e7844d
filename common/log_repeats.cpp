/*
 * Decides which log records are written now and which are only counted. Admit passes a line
 * through until it exceeds its allowance within a window, then holds its records and emits the
 * newest with a count. No timer runs here: held counts come out only when a later record is
 * admitted or Flush is called. The keys in counting_ must always have their entry in lines_.
 */
#include "common/log_repeats.h"

#include <algorithm>

#include <fmt/format.h>

namespace tarnell::common {

namespace {

// The time is left out so that repeats match, and the separator keeps neighbouring fields from
// running together into the same key.
std::string KeyOf(const LogRecord& record) {
  return fmt::format("{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}", static_cast<int>(record.level), record.unit,
                     record.function, record.line, record.summary, record.message);
}

LogRecord Counted(LogRecord record, long count) {
  record.message = WithRepeatCount(record.message, count);
  return record;
}

}  // namespace

std::string WithRepeatCount(const std::string& message, long count) {
  return fmt::format("{}（重复了{}次）", message, count);
}

bool RepeatedLines::WriteCount(Line& line, Moment now, std::vector<LogRecord>& out) {
  if (line.held > 0) out.push_back(line.held == 1 ? line.last : Counted(line.last, line.held));
  // With 1000 or fewer records held the line has calmed down; with 1001 it goes on being counted.
  const bool calm = line.held <= kRepeatsWritten;
  line.held = 0;
  line.written = now;
  return !calm;
}

void RepeatedLines::WriteDueCounts(const std::string& except, Moment now, std::vector<LogRecord>& out) {
  std::erase_if(counting_, [&](const std::string& key) {
    // Admit deals with this line itself, after adding the new record to its count.
    if (key == except) return false;
    const auto line = lines_.find(key);
    if (now - line->second.written < kRepeatWindow || WriteCount(line->second, now, out)) return false;
    lines_.erase(line);
    return true;
  });
}

void RepeatedLines::ForgetQuietLines(Moment now) {
  if (now - last_sweep_ < kRepeatWindow) return;
  last_sweep_ = now;
  std::erase_if(lines_, [&](const auto& entry) {
    // Lines being counted stay, because WriteDueCounts and Flush look them up by key.
    return !entry.second.counting && now - entry.second.window_start >= kRepeatWindow;
  });
}

std::vector<LogRecord> RepeatedLines::Admit(LogRecord record, Moment now) {
  std::vector<LogRecord> out;
  std::string key = KeyOf(record);
  WriteDueCounts(key, now, out);
  ForgetQuietLines(now);
  Line& line = lines_[key];
  if (line.counting) {
    ++line.held;
    line.last = std::move(record);
    if (now - line.written >= kRepeatWindow && !WriteCount(line, now, out)) {
      std::erase(counting_, key);
      // The record just written out opens the new window as its first, hence 1.
      line = Line(now, 1);
    }
    return out;
  }
  if (line.in_window == 0 || now - line.window_start >= kRepeatWindow) line = Line(now, 0);
  // Records 1 to 1000 of a window are written; the 1001st starts the counting and is held.
  if (++line.in_window <= kRepeatsWritten) {
    out.push_back(std::move(record));
    return out;
  }
  line.counting = true;
  // Measured from the window's start: if the flood passes the allowance after 10 seconds, the
  // first count is due 50 seconds later.
  line.written = line.window_start;
  line.held = 1;
  line.last = std::move(record);
  counting_.push_back(std::move(key));
  return out;
}

std::vector<LogRecord> RepeatedLines::Flush() {
  std::vector<LogRecord> out;
  for (const std::string& key : counting_) {
    const Line& line = lines_.at(key);
    if (line.held > 0) out.push_back(line.held == 1 ? line.last : Counted(line.last, line.held));
  }
  lines_.clear();
  counting_.clear();
  return out;
}

}  // namespace tarnell::common
