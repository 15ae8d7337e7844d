#pragma once
// The panel's view of the run it started: the status line under the start
// button (the device link, the target, the lap and how long the run has been
// going) and, until the run's first lap summary, its first figures in the
// summary view. Everything here runs on the UI thread; the run reports through
// the callback that Started gives, which posts and returns at once.
#include <QElapsedTimer>
#include <memory>
#include <optional>
#include <string>

#include "common/run_progress.h"

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace tarnell::panel {

class UiPost;
class SummaryWatch;

class RunStatus {
 public:
  // `line` and `summary_view` outlive this object; `introduction` is the help
  // text, kept above the first figures while the view still shows it, so
  // that it goes on marking "no lap summary since start-up".
  RunStatus(QLabel* line, QPlainTextEdit* summary_view, std::string introduction,
            std::shared_ptr<UiPost> post);
  ~RunStatus();
  RunStatus(const RunStatus&) = delete;
  RunStatus& operator=(const RunStatus&) = delete;

  // A run of `target` begins now. The callback is for its record.
  common::ProgressCallback Started(const std::string& target);
  // The same run goes on with another target (the gold routine).
  void Retarget(const std::string& target);
  void Finished();

 private:
  void Show(int run, const common::RunProgress& progress);
  void SummaryLogged();
  void Refresh();

  QLabel* line_;
  QPlainTextEdit* summary_view_;
  std::string introduction_;
  std::shared_ptr<UiPost> post_;
  std::shared_ptr<SummaryWatch> watch_;
  QTimer* tick_;
  QElapsedTimer running_;
  std::optional<qint64> ran_milliseconds_;  // the last run's, once it ended
  // Reports of an earlier run that arrive late are dropped by this number.
  int run_ = 0;
  bool active_ = false;
  bool summary_logged_ = false;
  bool keep_introduction_ = false;
  std::string target_;
  std::optional<std::string> serial_;
  common::RunFigures figures_;
};

// "0:05:07"
std::string RunningTime(qint64 milliseconds);
// The two lines of the status label.
std::string StatusText(const std::optional<std::string>& serial, const std::string& run_line);
// "苔藓地窖 · 第2轮 · 已运行 0:05:07"; lap 0 reads "准备中".
std::string RunningLine(const std::string& target, int lap, qint64 milliseconds);

}  // namespace tarnell::panel
