#pragma once
// Tarnell's icon in the system tray: the run's state as its tooltip, the
// notifications as its messages, and show / stop / quit in its menu. Where
// the desktop has no tray it does nothing and says so through available().
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "notify/notification.h"

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace tarnell::panel {

// The tooltip of a state: idle, or running the named target.
std::string TrayToolTip(bool running, const std::string& target);

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  // `window` is shown by "显示" and closed by "退出"; `stop` asks the run to stop.
  TrayIcon(QWidget* window, std::function<void()> stop);
  ~TrayIcon() override;

  bool available() const;
  void ShowState(bool running, const std::string& target);
  // A balloon or toast; nothing where there is no tray.
  void ShowNotification(const notify::Notification& notification);

 private:
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace tarnell::panel
