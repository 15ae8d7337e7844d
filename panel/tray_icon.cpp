/*
 * Puts the run's state, its notifications and a small menu into the system tray. The constructor
 * creates icon_ only when the desktop offers a tray; the other methods test that pointer, so
 * callers may use them either way.
 */
#include "panel/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace tarnell::panel {

namespace {

QIcon MakeTrayPicture() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor("#2E6DB4"));
  painter.setPen(Qt::NoPen);
  // Spans 1 to 31 of the 32 pixels, leaving a margin for the smoothed edge.
  painter.drawEllipse(1, 1, 30, 30);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(20);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, "T");
  return QIcon(picture);
}

}  // namespace

std::string TrayToolTip(bool running, const std::string& target) {
  return running ? "Tarnell: 运行中 - " + target : "Tarnell: 空闲";
}

TrayIcon::TrayIcon(QWidget* window, std::function<void()> stop) : menu_(std::make_unique<QMenu>()) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  icon_ = new QSystemTrayIcon(MakeTrayPicture(), this);
  // With the window as receiver, Qt drops the connection when the window is destroyed, so the
  // captured pointer is not used afterwards.
  connect(menu_->addAction("显示"), &QAction::triggered, window, [window] {
    window->showNormal();
    window->raise();
    window->activateWindow();
  });
  connect(menu_->addAction("停止"), &QAction::triggered, this, [stop = std::move(stop)] { stop(); });
  connect(menu_->addAction("退出"), &QAction::triggered, window, &QWidget::close);
  // The tray icon does not take ownership of its menu, hence menu_.
  icon_->setContextMenu(menu_.get());
  icon_->setToolTip(QString::fromStdString(TrayToolTip(false, "")));
  icon_->show();
}

// Defined here because deleting menu_ needs the complete QMenu type, which the header only
// declares.
TrayIcon::~TrayIcon() = default;

bool TrayIcon::available() const { return icon_ != nullptr; }

void TrayIcon::ShowState(bool running, const std::string& target) {
  if (icon_) icon_->setToolTip(QString::fromStdString(TrayToolTip(running, target)));
}

void TrayIcon::ShowNotification(const notify::Notification& notification) {
  if (icon_)
    icon_->showMessage(QString::fromStdString(notification.title),
                       QString::fromStdString(notification.message));
}

}  // namespace tarnell::panel
