#pragma once
// The production lap recorder: every lap and run in the history file, each
// write one transaction. The file is opened at the run's start on the run's
// thread (moved aside first when damaged) and again at a later write when
// that failed. A write that fails is dropped: the first failure of a run is
// logged, the run never hears of it.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "history/lap_recorder.h"
#include "history/sqlite_statement.h"

namespace tarnell::history {

class SqliteLapRecorder final : public LapRecorder {
 public:
  explicit SqliteLapRecorder(std::filesystem::path file);

  void RunStarted(const RunRow& run) override;
  void LapCompleted(const LapRow& lap) override;
  void RunEnded(double end, RunEnding ending) override;

 private:
  // Opens the file when it is not open and writes the run's row when it is
  // not written yet; false when either failed.
  bool Ready();
  template <typename Write>
  void Transaction(Write&& write);
  void Report(const std::exception& error);

  std::filesystem::path file_;
  Connection db_;
  RunRow run_;
  std::optional<std::int64_t> run_id_;
  bool failure_logged_ = false;
};

}  // namespace tarnell::history
