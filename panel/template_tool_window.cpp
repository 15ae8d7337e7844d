/*
 * Runs the window in which a captured or loaded frame is shown, cut into template files and scored
 * against them. Frames reach the picture through show_frame, either from a finished capture
 * request or from a PNG file, and the scores kept in scores_ belong to that frame alone. Scoring
 * runs as a background job and hands its result back to the UI thread through post_. Two counters
 * sort out late results: holds_ drops a capture requested before the frame was held, and
 * frame_number_ drops scores computed for a frame since replaced.
 */
#include "panel/template_tool_window.h"

#include <fmt/format.h>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "common/log.h"
#include "common/png_codec.h"
#include "common/utf8_path.h"
#include "panel/background_job.h"
#include "panel/template_tool_feed.h"
#include "panel/template_tool_list.h"
#include "panel/template_tool_view.h"
#include "panel/ui_post.h"
#include "vision/template_match.h"

namespace tarnell::panel {
using namespace tarnell::common;

namespace {

using Scores = std::vector<std::pair<std::string, std::optional<TemplateScore>>>;

constexpr int kFrameWidth = 900;
constexpr int kFrameHeight = 1600;

QString Text(const std::string& text) { return QString::fromStdString(text); }

QPushButton* AddButton(QHBoxLayout* row, const char* text, const char* name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  row->addWidget(button);
  return button;
}

// The verdict compares the unrounded score, so the printed digits can look equal to the threshold
// and still fail: 0.84996 against 0.85 prints as 0.8500 and 0.85, yet reads as not recognised.
std::string Describe(const std::string& name, const std::optional<TemplateScore>& score, double threshold) {
  if (!score) return fmt::format("{}: 模板文件缺失或无法读取", name);
  return fmt::format("{}: 最佳得分 {:.4f}, 位置 {}, 阈值 {:.2f}: {}", name, score->score,
                     ToString(score->centre), threshold, score->score >= threshold ? "能识别" : "识别不到");
}

}  // namespace

TemplateToolWindow::TemplateToolWindow(TemplateToolParts parts, QWidget* owner)
    : QWidget(owner, Qt::Window), parts_(std::move(parts)), post_(std::make_shared<UiPost>(this)) {
  setObjectName("template_tool");
  setWindowTitle("模板工具");
  resize(1000, 860);
  feed_ = std::make_unique<FrameFeed>(post_, parts_.settings, parts_.connect);

  auto* columns = new QHBoxLayout(this);
  view_ = new FrameView;
  view_->on_rectangle([this](const cv::Rect& area) { save_template(area); });
  view_->on_drag_start([this] { hold_frame(); });
  columns->addWidget(view_, 3);
  auto* side = new QVBoxLayout;
  columns->addLayout(side, 2);

  // Created ahead of the rows but added to the layout last, which puts it at the bottom of the
  // column.
  status_ = new QLabel;
  status_->setObjectName("template_status");
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);
  build_capture_row(side);
  build_frame_file_row(side);
  list_ = new TemplateList;
  list_->set_names(parts_.names(), parts_.threshold);
  list_->show_states(parts_.images_folder);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &TemplateToolWindow::show_selected_box);
  side->addWidget(list_, 1);
  build_check_row(side);
  auto* hint = new QLabel("在列表中选中模板, 再在画面上拖出一个矩形, 即保存为该模板 (原尺寸像素).");
  hint->setWordWrap(true);
  side->addWidget(hint);
  side->addWidget(status_);
  say(Text(fmt::format("模板文件夹: {}", PathUtf8(parts_.images_folder))));
}

// A capture or check still running shares ownership of post_ and may finish after the window is
// gone. Detaching first makes its Post return false, so callbacks that captured `this` do not run;
// those already queued are discarded by Qt along with their receiver.
TemplateToolWindow::~TemplateToolWindow() { post_->Detach(); }

void TemplateToolWindow::build_capture_row(QVBoxLayout* side) {
  auto* row = new QHBoxLayout;
  connect(AddButton(row, "刷新", "refresh_button"), &QPushButton::clicked, this,
          &TemplateToolWindow::refresh);
  auto_refresh_ = new QCheckBox("自动刷新");
  auto_refresh_->setObjectName("auto_refresh_check");
  row->addWidget(auto_refresh_);
  row->addStretch(1);
  side->addLayout(row);

  refresh_timer_ = new QTimer(this);
  refresh_timer_->setInterval(kAutoRefreshMilliseconds);
  // A tick during a capture is skipped, not queued. If a capture starts on a tick and takes 600
  // ms, the ticks at 250 and 500 ms pass and the one at 750 ms starts the next.
  connect(refresh_timer_, &QTimer::timeout, this, [this] {
    if (!feed_->busy()) refresh();
  });
  // The timer follows the box itself, so hold_frame stops it just by unticking the box.
  connect(auto_refresh_, &QCheckBox::toggled, this, [this](bool on) {
    if (on) {
      refresh_timer_->start();
    } else {
      refresh_timer_->stop();
    }
  });
}

void TemplateToolWindow::build_frame_file_row(QVBoxLayout* side) {
  auto* row = new QHBoxLayout;
  connect(AddButton(row, "载入画面", "load_frame_button"), &QPushButton::clicked, this,
          &TemplateToolWindow::choose_frame_to_load);
  connect(AddButton(row, "保存画面", "save_frame_button"), &QPushButton::clicked, this,
          &TemplateToolWindow::choose_frame_to_save);
  row->addStretch(1);
  side->addLayout(row);
}

void TemplateToolWindow::build_check_row(QVBoxLayout* side) {
  auto* row = new QHBoxLayout;
  connect(AddButton(row, "测试", "check_button"), &QPushButton::clicked, this,
          &TemplateToolWindow::check_selected);
  connect(AddButton(row, "全部测试", "check_all_button"), &QPushButton::clicked, this,
          &TemplateToolWindow::check_all);
  row->addStretch(1);
  side->addLayout(row);
}

void TemplateToolWindow::say(const QString& text) { status_->setText(text); }

void TemplateToolWindow::refresh() {
  // The lambda keeps the value of holds_ from the moment of the request. Requested at 3, with a
  // drag raising it to 4 before the capture arrives, the result is dropped. When the feed turns
  // the request down, the status line is left as it was.
  if (!feed_->request([this, holds = holds_](cv::Mat frame) {
        // A capture under way when the frame was held is not shown.
        if (holds != holds_) return;
        // An empty frame stands for a failed capture; the picture and its scores stay as they
        // were.
        if (frame.empty()) {
          say("未取得画面: 请检查模拟器路径和端口, 日志中有详情.");
          return;
        }
        show_frame(frame);
        say("画面已刷新 " + QTime::currentTime().toString("HH:mm:ss"));
      }))
    return;
  say("正在连接模拟器并截图...");
}

// The frame being cut or checked stays: automatic refresh would replace it.
void TemplateToolWindow::hold_frame() {
  // Counted before the early return, so that a capture under way is dropped even when it came from
  // the refresh button and the box is not ticked.
  ++holds_;
  if (!auto_refresh_->isChecked() && !feed_->busy()) return;
  auto_refresh_->setChecked(false);
  say("自动刷新已暂停, 画面保持不变.");
}

void TemplateToolWindow::show_frame(const cv::Mat& frame) {
  // A check still running took the old number, so its scores will no longer match when they
  // arrive.
  ++frame_number_;
  scores_.clear();
  view_->set_frame(frame);
  for (const std::string& name : list_->names()) list_->show_score(name, std::nullopt);
}

bool TemplateToolWindow::load_frame(const std::filesystem::path& file) {
  const std::optional<cv::Mat> frame = vision::LoadImage(file);
  if (!frame) {
    say(Text("无法读取画面文件: " + PathUtf8(file)));
    return false;
  }
  // Both sides must match exactly, so a 1600x900 file is refused too. The frame already shown is
  // kept on either failure.
  if (frame->cols != kFrameWidth || frame->rows != kFrameHeight) {
    say(Text(fmt::format("画面应为{}x{}像素, 此文件为{}x{}: {}", kFrameWidth, kFrameHeight, frame->cols,
                         frame->rows, PathUtf8(file))));
    return false;
  }
  show_frame(*frame);
  say(Text("已载入画面: " + PathUtf8(file)));
  return true;
}

bool TemplateToolWindow::save_frame(const std::filesystem::path& file) {
  if (view_->frame().empty()) {
    say("尚无画面: 请先刷新或载入画面.");
    return false;
  }
  if (!WritePng(file, view_->frame())) {
    say(Text("无法写入画面文件: " + PathUtf8(file)));
    return false;
  }
  say(Text("画面已保存: " + PathUtf8(file)));
  return true;
}

void TemplateToolWindow::choose_frame_to_load() {
  const QString file = QFileDialog::getOpenFileName(this, "载入画面", QString(), "PNG (*.png)");
  // The dialog gives an empty name when the user cancels.
  if (!file.isEmpty()) load_frame(Utf8Path(file.toStdString()));
}

void TemplateToolWindow::choose_frame_to_save() {
  const QString file = QFileDialog::getSaveFileName(this, "保存画面", "frame.png", "PNG (*.png)");
  if (!file.isEmpty()) save_frame(Utf8Path(file.toStdString()));
}

bool TemplateToolWindow::agree_to_replace(const std::string& name, const std::filesystem::path& file) {
  const QString question =
      Text(fmt::format("模板\"{}\"已有文件:\n{}\n要用选中的区域替换它吗?", name, PathUtf8(file)));
  return QMessageBox::question(this, "替换模板", question, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

// The area must be in pixels of the frame now shown. The drag that produced it has already called
// hold_frame, so no automatic capture can swap the frame while the replace question is open.
void TemplateToolWindow::save_template(const cv::Rect& area) {
  const std::optional<std::string> name = list_->selected_name();
  if (!name) {
    say("请先在列表中选中要保存的模板.");
    return;
  }
  // A name leading outside the images folder yields no path, and the method ends before anything
  // is asked or written.
  const std::optional<std::filesystem::path> path = TemplatePath(parts_.images_folder, *name);
  if (!path) {
    say(Text(fmt::format("未保存: 模板名\"{}\"指向resources/images之外.", *name)));
    return;
  }
  const std::filesystem::path& file = *path;
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !agree_to_replace(*name, file)) {
    say(Text(fmt::format("未保存: \"{}\"保持原样.", *name)));
    return;
  }
  if (!SaveTemplateCrop(view_->frame(), area, file)) {
    say(Text("无法写入模板文件: " + PathUtf8(file)));
    return;
  }
  LOG_INFO(fmt::format("模板已保存: {} ({}x{}, 左上角 [{}, {}])", PathUtf8(file), area.width, area.height,
                       area.x, area.y));
  list_->show_states(parts_.images_folder);
  // Must follow the write: the check reads the template back from its file, so the score shown is
  // that of the saved crop.
  run_checks({*name});
}

void TemplateToolWindow::check_selected() {
  const std::optional<std::string> name = list_->selected_name();
  if (!name) {
    say("请先在列表中选中要测试的模板.");
    return;
  }
  run_checks({*name});
}

void TemplateToolWindow::check_all() { run_checks(list_->names()); }

void TemplateToolWindow::run_checks(std::vector<std::string> names) {
  if (view_->frame().empty()) {
    say("尚无画面: 请先刷新或载入画面.");
    return;
  }
  // One job at a time; a request made meanwhile is ignored. The flag needs no lock, since it is
  // set and cleared on the UI thread.
  if (checks_running_) return;
  // Keeps captures from replacing the frame during the job. Loading a file still can, which the
  // frame number below detects.
  hold_frame();
  checks_running_ = true;
  say(Text(fmt::format("正在测试{}个模板...", names.size())));
  const int frame_number = frame_number_;
  // The job works on its own data and touches no member of the window. The clone is needed because
  // copying a cv::Mat shares its pixels. The names are moved away here, so their count has to be
  // reported before this call.
  RunInBackground<Scores>(
      post_,
      [names = std::move(names), frame = view_->frame().clone(), folder = parts_.images_folder] {
        Scores scores;
        for (const std::string& name : names) {
          const auto file = TemplateFileIn(folder, name);
          scores.emplace_back(name, file ? ScoreTemplate(frame, *file) : std::nullopt);
        }
        return scores;
      },
      [this, frame_number](Scores scores) {
        // Cleared before the frame is compared; otherwise one outdated result would block every
        // later check.
        checks_running_ = false;
        if (frame_number != frame_number_) {
          say("画面已更换, 请再测试一次.");
          return;
        }
        show_checks(scores);
      });
}

// For example, with thresholds of 0.90, scores of 0.95 and 0.60 and one unreadable file give one
// box and the counts 3, 1 and 1. The 0.60 template checked alone still gets its box, marked as not
// accepted.
void TemplateToolWindow::show_checks(const Scores& scores) {
  std::vector<FrameBox> boxes;
  int found = 0, unreadable = 0;
  for (const auto& [name, score] : scores) {
    // Adds to the scores already held for this frame, so a template checked earlier can still be
    // redrawn when its row is selected.
    scores_[name] = score;
    list_->show_score(name, score);
    if (!score) {
      ++unreadable;
      continue;
    }
    const bool accepted = score->score >= list_->threshold_of(name);
    found += accepted;
    // With every template checked, only the ones the program would find are drawn.
    if (accepted || scores.size() == 1)
      boxes.push_back({score->area, Text(fmt::format("{} {:.3f}", name, score->score)), accepted});
  }
  view_->set_boxes(std::move(boxes));
  if (scores.size() == 1) {
    say(Text(
        Describe(scores.front().first, scores.front().second, list_->threshold_of(scores.front().first))));
    return;
  }
  say(Text(
      fmt::format("已测试{}个模板: {}个达到阈值, {}个缺失或无法读取.", scores.size(), found, unreadable)));
}

// Redraws a stored result without matching again. A name with no score on this frame, or an
// unreadable file, leaves the present boxes and status text alone.
void TemplateToolWindow::show_selected_box() {
  const std::optional<std::string> name = list_->selected_name();
  if (!name) return;
  const auto scored = scores_.find(*name);
  if (scored == scores_.end() || !scored->second) return;
  const TemplateScore& score = *scored->second;
  view_->set_boxes({{score.area, Text(fmt::format("{} {:.3f}", *name, score.score)),
                     score.score >= list_->threshold_of(*name)}});
  say(Text(Describe(*name, score, list_->threshold_of(*name))));
}

}  // namespace tarnell::panel
