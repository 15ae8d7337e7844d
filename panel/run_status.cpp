/*
 * Keeps the status label and the summary view in step with one run at a time. Started gives the
 * run a number and returns a callback that posts each report to the UI thread, where Show stores
 * it and Refresh rebuilds the label. A one-second timer calls Refresh between reports so that the
 * running time moves on. A log output registered for the object's lifetime notes the first summary
 * record, after which Show leaves the summary view alone.
 */
#include "panel/run_status.h"

#include <fmt/format.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "common/log_output.h"
#include "engine/lap_summary.h"
#include "panel/scrolled_text_handler.h"
#include "panel/ui_post.h"

namespace tarnell::panel {
using namespace tarnell::common;

// Tells the status when a summary record was logged: from then on the
// summary view belongs to the lap summaries.
class SummaryWatch final : public LogOutput {
 public:
  SummaryWatch(std::shared_ptr<UiPost> post, std::function<void()> seen)
      : LogOutput(LogLevel::Info, MessageLayout, SummaryLogFilter),
        post_(std::move(post)),
        seen_(std::move(seen)) {}

 protected:
  // Runs on the thread that logged the record, so the notice is posted, and the flag it sets is
  // touched on the UI thread only.
  void Write(const std::string&, const LogRecord&) override { post_->Post(seen_); }

 private:
  std::shared_ptr<UiPost> post_;
  std::function<void()> seen_;
};

std::string RunningTime(qint64 milliseconds) {
  // Part seconds are dropped and hours do not wrap into days: 3725900 ms is 3725 s, shown as
  // 1:02:05.
  const qint64 seconds = milliseconds / 1000;
  return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string StatusText(const std::optional<std::string>& serial, const std::string& run_line) {
  return (serial ? "已连接 " + *serial : std::string("未连接")) + "\n" + run_line;
}

std::string RunningLine(const std::string& target, int lap, qint64 milliseconds) {
  const std::string lap_text = lap > 0 ? fmt::format("第{}轮", lap) : "准备中";
  return fmt::format("{} · {} · 已运行 {}", target, lap_text, RunningTime(milliseconds));
}

RunStatus::RunStatus(QLabel* line, QPlainTextEdit* summary_view, std::string introduction,
                     std::shared_ptr<UiPost> post)
    : line_(line),
      summary_view_(summary_view),
      introduction_(std::move(introduction)),
      post_(std::move(post)),
      tick_(new QTimer(line)) {
  watch_ = std::make_shared<SummaryWatch>(post_, [this] { SummaryLogged(); });
  AddLogOutput(watch_);
  tick_->setInterval(1000);
  QObject::connect(tick_, &QTimer::timeout, line_, [this] { Refresh(); });
  line_->setText(QString::fromStdString(StatusText(std::nullopt, "未运行")));
}

RunStatus::~RunStatus() { RemoveLogOutput(watch_); }

ProgressCallback RunStatus::Started(const std::string& target) {
  ++run_;
  active_ = true;
  // Behind what is queued already (the help text's record at start-up among
  // it): from there on a summary record is this run's.
  post_->Post([this, run = run_] {
    // If a newer run started before this was handled, that run's own post sets the flags.
    if (run != run_) return;
    summary_logged_ = false;
    keep_introduction_ = summary_view_->toPlainText().contains(QString::fromStdString(introduction_));
  });
  target_ = target;
  serial_.reset();
  // Lap 0 again, so the line reads as preparing until the first figures arrive.
  figures_ = {};
  ran_milliseconds_.reset();
  running_.start();
  tick_->start();
  Refresh();
  // The callback holds its own copies of the run number and the report, so it reads no member from
  // the run's thread.
  return [post = post_, status = this, run = run_](const RunProgress& progress) {
    post->Post([status, run, progress] { status->Show(run, progress); });
  };
}

void RunStatus::Retarget(const std::string& target) {
  target_ = target;
  Refresh();
}

void RunStatus::Finished() {
  active_ = false;
  tick_->stop();
  ran_milliseconds_ = running_.elapsed();
  serial_.reset();
  Refresh();
}

void RunStatus::Show(int run, const RunProgress& progress) {
  // Finished leaves run_ unchanged, so the number alone would let a report still queued at the end
  // bring back the serial it cleared.
  if (run != run_ || !active_) return;
  if (const auto* link = std::get_if<LinkChange>(&progress)) {
    serial_ = link->serial;
  } else {
    figures_ = std::get<RunFigures>(progress);
    // With no battle or chest counted yet the view keeps what it shows.
    if (!summary_logged_ && (figures_.battles > 0 || figures_.chests > 0)) {
      // The view is emptied on each write, so an introduction to be kept has to be written again
      // every time.
      const std::string heading = keep_introduction_ ? introduction_ + "\n\n" : "";
      AppendToView(summary_view_, heading + engine::FirstFiguresSummary(target_, figures_), true);
    }
  }
  Refresh();
}

void RunStatus::SummaryLogged() { summary_logged_ = true; }

void RunStatus::Refresh() {
  // Three cases: running counts live, a finished run shows its frozen total, and before the first
  // run there is no time to show.
  const std::string run_line = active_             ? RunningLine(target_, figures_.lap, running_.elapsed())
                               : ran_milliseconds_ ? "已停止 · 共运行 " + RunningTime(*ran_milliseconds_)
                                                   : "未运行";
  line_->setText(QString::fromStdString(StatusText(serial_, run_line)));
}

}  // namespace tarnell::panel
