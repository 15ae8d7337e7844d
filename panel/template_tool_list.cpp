/*
 * A read-only table of templates, filled in stages. set_names must come first: it creates the
 * rows, all their cells and the threshold of each row. show_states then fills the state column
 * from the files, and show_score fills the score and position of one name. Row numbers index
 * names_ and thresholds_ directly, so the table must stay in the order given, without sorting.
 */
#include "panel/template_tool_list.h"

#include <fmt/format.h>
#include <QHeaderView>
#include <algorithm>

#include "vision/template_presence.h"

namespace tarnell::panel {
using namespace tarnell::vision;

namespace {

struct PresenceLook {
  TemplatePresence presence;
  const char* text;
  QColor colour;
};

// Each presence that PresenceOf can return needs an entry here, because show_states uses the entry
// it finds without testing for the end.
const PresenceLook kPresenceLooks[] = {
    {TemplatePresence::Present, "存在", QColor("#196F3D")},
    {TemplatePresence::Missing, "缺失", QColor("#C0392B")},
    {TemplatePresence::OtherCase, "大小写不同", QColor("#B9770E")},
    {TemplatePresence::Unreadable, "无法读取", QColor("#C0392B")},
};

QTableWidgetItem* MakeCell(const QString& text) {
  auto* cell = new QTableWidgetItem(text);
  // Leaving out the editable flag keeps the user from typing into a cell, while rows can still be
  // selected.
  cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return cell;
}

}  // namespace

TemplateList::TemplateList(QWidget* parent) : QTableWidget(0, kColumns, parent) {
  setObjectName("template_list");
  setHorizontalHeaderLabels({"模板", "状态", "得分", "位置", "阈值"});
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
  // The name column takes the width that these leave over.
  for (int column : {kState, kScore, kPosition, kThreshold})
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

void TemplateList::set_names(const std::vector<std::string>& names,
                             const std::function<double(const std::string&)>& threshold) {
  names_ = names;
  thresholds_.clear();
  setRowCount(static_cast<int>(names_.size()));
  // Every column gets a cell, even an empty one, since the later methods write through item()
  // without a null test. Replacing the cells also clears the states and scores of the previous
  // list.
  for (int row = 0; row < rowCount(); ++row) {
    const std::string& name = names_[row];
    thresholds_.push_back(threshold(name));
    setItem(row, kName, MakeCell(QString::fromStdString(name)));
    setItem(row, kState, MakeCell(""));
    setItem(row, kScore, MakeCell(""));
    setItem(row, kPosition, MakeCell(""));
    // Rounded for display only; show_score compares with the full value, so 0.798 reads 0.80 but
    // still passes a score of 0.799.
    setItem(row, kThreshold, MakeCell(QString::number(thresholds_.back(), 'f', 2)));
  }
}

void TemplateList::show_states(const std::filesystem::path& images_folder) {
  for (int row = 0; row < rowCount(); ++row) {
    const TemplatePresence presence = PresenceOf(names_[row], images_folder);
    const auto look = std::find_if(std::begin(kPresenceLooks), std::end(kPresenceLooks),
                                   [&](const PresenceLook& entry) { return entry.presence == presence; });
    item(row, kState)->setText(look->text);
    item(row, kState)->setForeground(look->colour);
  }
}

// A name without a row is ignored, so a result for a name no longer listed does no harm.
void TemplateList::show_score(const std::string& name, const std::optional<TemplateScore>& score) {
  const int row = row_of(name);
  if (row < 0) return;
  if (!score) {
    item(row, kScore)->setText("—");
    // Undoes the green or red that an earlier score may have left on this cell.
    item(row, kScore)->setForeground(palette().text());
    item(row, kPosition)->setText("");
    return;
  }
  item(row, kScore)->setText(QString::fromStdString(fmt::format("{:.4f}", score->score)));
  // A score equal to the threshold counts as reached. The unrounded score decides: 0.79996 reads
  // 0.8000 yet is red against 0.8.
  item(row, kScore)->setForeground(score->score >= thresholds_[row] ? QColor("#196F3D") : QColor("#C0392B"));
  item(row, kPosition)->setText(QString::fromStdString(ToString(score->centre)));
}

std::vector<std::string> TemplateList::names() const { return names_; }

std::optional<std::string> TemplateList::selected_name() const {
  // Selecting a row selects all its cells, so any of them gives the row; the first is used.
  const QList<QTableWidgetItem*> chosen = selectedItems();
  if (chosen.isEmpty()) return std::nullopt;
  return names_[chosen.first()->row()];
}

double TemplateList::threshold_of(const std::string& name) const {
  const int row = row_of(name);
  // An unknown name gives 0, which cannot be told apart from a stored threshold of 0.
  return row < 0 ? 0 : thresholds_[row];
}

// A linear search; for a repeated name the first row is the one found and updated.
int TemplateList::row_of(const std::string& name) const {
  const auto found = std::find(names_.begin(), names_.end(), name);
  return found == names_.end() ? -1 : static_cast<int>(found - names_.begin());
}

}  // namespace tarnell::panel
