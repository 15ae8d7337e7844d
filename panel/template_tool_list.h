#pragma once
// The template tool's list: every template name the program can ask for, with
// whether its file is there and, after a check, its best score on the frame.
#include <QTableWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "panel/template_tool_checks.h"

namespace tarnell::panel {

class TemplateList final : public QTableWidget {
  Q_OBJECT

 public:
  enum Column { kName, kState, kScore, kPosition, kThreshold, kColumns };

  explicit TemplateList(QWidget* parent = nullptr);

  // One row per name, in the given order, with the threshold its checks use.
  void set_names(const std::vector<std::string>& names,
                 const std::function<double(const std::string&)>& threshold);
  // The state column anew from the files in `images_folder`.
  void show_states(const std::filesystem::path& images_folder);
  // Absent: no score (no readable file, or no frame to match on).
  void show_score(const std::string& name, const std::optional<TemplateScore>& score);

  std::vector<std::string> names() const;
  std::optional<std::string> selected_name() const;
  double threshold_of(const std::string& name) const;
  // The row of a name, or -1.
  int row_of(const std::string& name) const;

 private:
  std::vector<std::string> names_;
  std::vector<double> thresholds_;
};

}  // namespace tarnell::panel
