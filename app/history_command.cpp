/*
 * Prints the farming history to a stream as two plain tables, day totals and then the latest runs.
 * PrintHistory opens the file, reads the runs before the totals, and passes each list to a helper
 * that turns it into text rows for PlainTable. A HistoryError thrown on the way ends in status 1.
 */
#include "app/history_command.h"

#include <fmt/format.h>

#include "app/plain_table.h"
#include "common/user_files_folder.h"
#include "history/history_file.h"
#include "history/history_queries.h"
#include "history/history_texts.h"

namespace tarnell::app {
using namespace tarnell::common;
using namespace tarnell::history;

namespace {

std::string DayTable(const std::vector<DayTotal>& totals) {
  std::vector<TableRow> rows;
  for (const DayTotal& day : totals)
    rows.push_back({day.day, std::to_string(day.laps), DurationText(day.seconds), std::to_string(day.battles),
                    std::to_string(day.chests), std::to_string(day.gold)});
  return PlainTable({"日期", "圈数", "刷图时间", "战斗", "宝箱", "金币"}, rows,
                    {Align::Left, Align::Right, Align::Right, Align::Right, Align::Right, Align::Right});
}

std::string RunTable(const std::vector<RunRow>& runs) {
  std::vector<TableRow> rows;
  // A run without a recorded end shows "-" in the second column.
  for (const RunRow& run : runs)
    rows.push_back({LocalTimeText(run.start), run.end ? LocalTimeText(*run.end) : "-", run.target_name,
                    std::to_string(run.laps), RunEndingText(run.ending)});
  return PlainTable({"开始", "结束", "目标", "圈数", "结束方式"}, rows,
                    {Align::Left, Align::Left, Align::Left, Align::Right, Align::Left});
}

}  // namespace

int PrintHistory(const std::filesystem::path& file, int days, double now, std::ostream& out,
                 std::ostream& err) {
  try {
    const std::optional<Connection> db = OpenHistoryForReading(file);
    // No connection and a history without runs both give an empty list, so one message covers
    // both. Past the check below, `db` must hold a connection.
    const std::vector<RunRow> runs = db ? LastRuns(db->get(), kListedRuns) : std::vector<RunRow>{};
    if (runs.empty()) {
      out << fmt::format("还没有历史记录: 完成第一圈后, {}里才会有记录.\n", UserFileName(file));
      return 0;
    }
    const std::vector<DayTotal> totals = DayTotals(db->get(), now, days);
    out << fmt::format("最近{}天每天的统计:\n", days);
    // Runs can exist while the totals are empty; a sentence then replaces a table with only
    // headings.
    out << (totals.empty() ? std::string("(这几天没有完成的圈)\n") : DayTable(totals));
    out << fmt::format("\n最近{}次运行:\n", runs.size()) << RunTable(runs);
    return 0;
  } catch (const HistoryError& error) {
    err << fmt::format("无法读取历史记录{}: {}. 下次运行时程序会把损坏的文件移到一旁并新建一个.\n",
                       UserFileName(file), error.what());
    return 1;
  }
}

}  // namespace tarnell::app
