/*
 * Runs a detector in the background and turns its result into a table from which the user picks
 * one device. The constructor builds the widgets and starts the work at once; show_devices later
 * fills listed_ and the table in the same order, so a row number is also an index into listed_.
 * Accepting copies the chosen entry into choice_ before the dialog closes, so the caller can read
 * it afterwards.
 */
#include "panel/detect_dialog.h"

#include <fmt/format.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "device/detect/detection.h"
#include "engine/game_package.h"
#include "panel/background_job.h"
#include "panel/ui_post.h"

namespace tarnell::panel {
using namespace tarnell::device;

namespace {

const QStringList kColumns = {"端口", "来源", "分辨率", "游戏", "状态", "模拟器"};

QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  // Without ItemIsEditable a double click cannot change the cell's text.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

DetectDialog::DetectDialog(QWidget* parent, Detector detect)
    : QDialog(parent), post_(std::make_shared<UiPost>(this)) {
  setObjectName("detect_dialog");
  setWindowTitle("自动检测");
  resize(900, 300);
  auto* column = new QVBoxLayout(this);
  status_ = new QLabel("正在检测模拟器和adb端口...");
  status_->setObjectName("detect_status");
  status_->setTextFormat(Qt::PlainText);
  table_ = new QTableWidget(0, static_cast<int>(kColumns.size()));
  table_->setObjectName("detect_table");
  table_->setHorizontalHeaderLabels(kColumns);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  use_button_ = new QPushButton("使用所选");
  use_button_->setObjectName("detect_use_button");
  use_button_->setEnabled(false);
  auto* cancel = new QPushButton("取消");
  cancel->setObjectName("detect_cancel_button");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(use_button_);
  buttons->addWidget(cancel);
  column->addWidget(status_);
  column->addWidget(table_, 1);
  column->addLayout(buttons);
  connect(use_button_, &QPushButton::clicked, this, &DetectDialog::accept_selected);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The button follows every selection change, including the one selectRow makes in show_devices,
  // so nothing there has to enable it.
  connect(table_, &QTableWidget::itemSelectionChanged, this,
          [this] { use_button_->setEnabled(!table_->selectedItems().isEmpty()); });
  // Started last, when the widgets that show_devices fills all exist. The detector itself gets no
  // access to the dialog; only the callback, delivered through post_, uses `this`.
  RunInBackground<std::vector<DetectedDevice>>(
      post_, std::move(detect),
      [this](std::vector<DetectedDevice> found) { show_devices(std::move(found)); });
}

// A detection may still be running here; detaching first keeps its late result from calling
// show_devices on a destroyed dialog.
DetectDialog::~DetectDialog() { post_->Detach(); }

void DetectDialog::show_devices(std::vector<DetectedDevice> devices) {
  std::vector<std::string> silent;
  // With port 5555 answering and 7555 silent, the table gets one row and the status text a second
  // line naming 7555.
  for (DetectedDevice& d : devices) {
    if (d.probe.answers) {
      listed_.push_back(std::move(d));
    } else {
      silent.push_back(std::to_string(d.candidate.port));
    }
  }
  table_->setRowCount(static_cast<int>(listed_.size()));
  for (int row = 0; row < static_cast<int>(listed_.size()); ++row) {
    const DetectedDevice& d = listed_[static_cast<std::size_t>(row)];
    const std::string cells[] = {std::to_string(d.candidate.port),
                                 d.candidate.source,
                                 ScreenText(d.probe),
                                 GameText(d.probe),
                                 Verdict(d),
                                 d.candidate.emulator.empty() ? "-" : d.candidate.emulator};
    for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) table_->setItem(row, c, Cell(cells[c]));
  }
  table_->resizeColumnsToContents();
  std::string status = listed_.empty() ? "未找到有应答的模拟器设备: 请先启动模拟器并开启其adb调试."
                                       : "请选择要使用的设备, 将填入模拟器路径和端口并保存.";
  if (!silent.empty()) status += fmt::format("\n未应答的端口: {}", fmt::join(silent, ", "));
  status_->setText(QString::fromStdString(status));
  // The first usable device in list order, which need not be row 0. When there is none, nothing is
  // selected and the button stays disabled until the user picks a row.
  const auto best = std::find_if(listed_.begin(), listed_.end(), Usable);
  if (best != listed_.end()) table_->selectRow(static_cast<int>(best - listed_.begin()));
}

void DetectDialog::accept_selected() {
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  if (selected.isEmpty()) return;
  // Whole rows are selected, so every selected item has the same row and the first one is enough.
  choice_ = listed_[static_cast<std::size_t>(selected.front()->row())];
  accept();
}

DetectDialog::Detector SystemDetector(std::optional<std::uint16_t> configured_port) {
  // The port is captured by value because the detector runs on another thread, possibly after this
  // call's argument is gone.
  return
      [configured_port] { return DetectDevices(SystemDetectEnv(), engine::kGamePackage, configured_port); };
}

}  // namespace tarnell::panel
