#pragma once
// The "自动检测" dialog: detection runs on a thread of its own while the
// dialog shows "正在检测..."; then the devices that answer are listed, the
// recommended one selected, and "使用所选" accepts the user's choice.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "device/detect/choice.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarnell::panel {

class UiPost;

class DetectDialog final : public QDialog {
 public:
  using Detector = std::function<std::vector<device::DetectedDevice>()>;
  DetectDialog(QWidget* parent, Detector detect);
  ~DetectDialog() override;

  // The row the user accepted; absent until then.
  const std::optional<device::DetectedDevice>& choice() const { return choice_; }

 private:
  void show_devices(std::vector<device::DetectedDevice> devices);
  void accept_selected();

  std::shared_ptr<UiPost> post_;
  std::vector<device::DetectedDevice> listed_;
  std::optional<device::DetectedDevice> choice_;
  QLabel* status_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* use_button_ = nullptr;
};

// Detection on this machine, with `configured_port` among the candidates.
DetectDialog::Detector SystemDetector(std::optional<std::uint16_t> configured_port);

}  // namespace tarnell::panel
