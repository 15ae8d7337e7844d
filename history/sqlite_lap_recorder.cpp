/*
 * Writes runs and their laps to the SQLite history without letting a failure reach the caller.
 * RunStarted keeps the run's data and tries to store its row; each later write first calls Ready,
 * which makes up for whatever failed before, and then runs in its own transaction. RunStarted has
 * to come first, since the row is built from the data it keeps.
 */
#include "history/sqlite_lap_recorder.h"

#include <sqlite3.h>

#include <utility>

#include <fmt/format.h>

#include "common/log.h"
#include "common/user_files_folder.h"
#include "history/history_file.h"
#include "history/history_texts.h"

namespace tarnell::history {
using namespace tarnell::common;

SqliteLapRecorder::SqliteLapRecorder(std::filesystem::path file) : file_(std::move(file)) {}

void SqliteLapRecorder::Report(const std::exception& error) {
  if (failure_logged_) return;
  failure_logged_ = true;
  LOG_ERROR(
      fmt::format("历史记录{}无法写入 ({}), 这次运行的圈数可能缺记, 刷图照常继续. "
                  "请检查磁盘空间, 以及是否有别的程序占用该文件.",
                  UserFileName(file_), error.what()));
}

// The inner catch undoes a transaction that had begun; the outer one also takes a failed BEGIN,
// where there is nothing to undo.
template <typename Write>
void SqliteLapRecorder::Transaction(Write&& write) {
  if (!Ready()) return;
  try {
    // Takes the write lock at once, so waiting for another writer happens here and not halfway
    // through the write.
    Execute(db_.get(), "BEGIN IMMEDIATE");
    try {
      write();
      Execute(db_.get(), "COMMIT");
    } catch (...) {
      // Called directly because Execute would throw if the rollback failed and so hide the first
      // error.
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  } catch (const std::exception& error) {
    Report(error);
  }
}

bool SqliteLapRecorder::Ready() {
  try {
    if (!db_) {
      OpenedHistory opened = OpenHistoryForWriting(file_);
      db_ = std::move(opened.db);
      if (opened.moved_aside)
        LOG_INFO(fmt::format("历史记录{}已损坏或无法打开 ({}), 已移到{}, 从现在起记入新的{}.",
                             UserFileName(file_), opened.damage, UserFileName(*opened.moved_aside),
                             UserFileName(file_)));
    }
    if (!run_id_) {
      Statement insert(
          db_.get(),
          "INSERT INTO runs(start, end, ending, target_code, target_name) VALUES(?, NULL, NULL, ?, ?)");
      insert.Bind(1, run_.start).Bind(2, run_.target_code).Bind(3, run_.target_name).Step();
      // Set only after the insert succeeded, so a failed one is tried again at the next write,
      // still with the run's original start.
      run_id_ = sqlite3_last_insert_rowid(db_.get());
    }
    return true;
  } catch (const std::exception& error) {
    Report(error);
    return false;
  }
}

void SqliteLapRecorder::RunStarted(const RunRow& run) {
  run_ = run;
  // Gives the new run a row of its own; an open connection is kept.
  run_id_.reset();
  Ready();
}

void SqliteLapRecorder::LapCompleted(const LapRow& lap) {
  Transaction([&] {
    Statement insert(
        db_.get(),
        "INSERT INTO laps(run_id, start, end, target_code, target_name, seconds, battles, chests, "
        "gold, relaunches, errors) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, *run_id_)
        .Bind(2, lap.start)
        .Bind(3, lap.end)
        .Bind(4, lap.target_code)
        .Bind(5, lap.target_name)
        .Bind(6, lap.seconds)
        .Bind(7, lap.battles)
        .Bind(8, lap.chests)
        .Bind(9, lap.gold)
        .Bind(10, lap.relaunches)
        .Bind(11, lap.errors)
        .Step();
  });
}

void SqliteLapRecorder::RunEnded(double end, RunEnding ending) {
  Transaction([&] {
    Statement update(db_.get(), "UPDATE runs SET end = ?, ending = ? WHERE id = ?");
    update.Bind(1, end).Bind(2, std::string(RunEndingCode(ending))).Bind(3, *run_id_).Step();
  });
}

}  // namespace tarnell::history
