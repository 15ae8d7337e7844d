#pragma once
// The template tool's window: the latest capture beside the list of template
// names. With a name selected, a rectangle dragged on the capture becomes that
// template's file; "测试" shows where and how well templates match the capture.
#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/template_tool_checks.h"
#include "panel/template_tool_parts.h"

class QCheckBox;
class QLabel;
class QTimer;
class QVBoxLayout;

namespace tarnell::tests {
struct TemplateToolAccess;
}

namespace tarnell::panel {

class FrameFeed;
class FrameView;
class TemplateList;
class UiPost;

// Captures a few times a second while "自动刷新" is ticked; a drag on the
// picture or a check unticks it, so the frame worked on stays.
inline constexpr int kAutoRefreshMilliseconds = 250;

class TemplateToolWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit TemplateToolWindow(TemplateToolParts parts, QWidget* owner = nullptr);
  ~TemplateToolWindow() override;

  // The buttons' actions.
  void refresh();
  void check_selected();
  void check_all();
  // A frame file of 900 x 1600 pixels; false (and said in the status line) otherwise.
  bool load_frame(const std::filesystem::path& file);
  bool save_frame(const std::filesystem::path& file);
  // The dragged rectangle, in frame pixels, saved as the selected template;
  // an existing file only after the user agreed.
  void save_template(const cv::Rect& area);

  void show_frame(const cv::Mat& frame);

 private:
  friend struct tests::TemplateToolAccess;
  void build_capture_row(QVBoxLayout* side);
  void build_frame_file_row(QVBoxLayout* side);
  void build_check_row(QVBoxLayout* side);
  void hold_frame();
  void choose_frame_to_load();
  void choose_frame_to_save();
  void run_checks(std::vector<std::string> names);
  void show_checks(const std::vector<std::pair<std::string, std::optional<TemplateScore>>>& scores);
  void show_selected_box();
  bool agree_to_replace(const std::string& name, const std::filesystem::path& file);
  void say(const QString& text);

  TemplateToolParts parts_;
  std::shared_ptr<UiPost> post_;
  std::unique_ptr<FrameFeed> feed_;
  FrameView* view_ = nullptr;
  TemplateList* list_ = nullptr;
  QLabel* status_ = nullptr;
  QCheckBox* auto_refresh_ = nullptr;
  QTimer* refresh_timer_ = nullptr;
  bool checks_running_ = false;
  int holds_ = 0;         // captures asked for before a hold are dropped
  int frame_number_ = 0;  // checks of an earlier frame are not shown on a later one
  std::map<std::string, std::optional<TemplateScore>> scores_;  // of the frame shown
};

}  // namespace tarnell::panel
