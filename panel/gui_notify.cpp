// The panel's side of notifications: the tray's messages and state, and the
// "测试通知" button.
#include <QLabel>
#include <memory>
#include <optional>
#include <string>

#include "notify/notifier.h"
#include "panel/gui.h"
#include "panel/tray_icon.h"
#include "panel/ui_post.h"

namespace tarnell::panel {

void ConfigPanelApp::show_desktop_notification(const notify::Notification& notification) {
  // The event goes out whether or not a run is active; unlike send_test_notification, this path
  // leaves the result label alone.
  tray_->ShowNotification(notification);
}

void ConfigPanelApp::show_run_state_in_tray() {
  tray_->ShowState(quest_active_, vars_.Text("farm_target_text_var"));
}

void ConfigPanelApp::send_test_notification() {
  const notify::Notification test{"Tarnell: 测试通知", "如果你看到这条消息, 通知设置正确."};
  // Read once, so that each status text set below starts with the same tray result.
  const std::string tray = tray_->available() ? "托盘消息已显示" : "系统托盘不可用";
  tray_->ShowNotification(test);
  const std::string url = vars_.Text("webhook_url_var");
  if (url.empty()) {
    notify_result_label_->setText(QString::fromStdString(tray + "; 未设置Webhook"));
    return;
  }
  // Built on the first test that has a webhook address and kept for later ones; the settings are
  // handed over anew each time, so an edit made since the last test counts.
  if (!test_notifier_) test_notifier_ = std::make_unique<notify::Notifier>();
  test_notifier_->SetWebhook({url, vars_.Text("webhook_body_var")});
  notify_result_label_->setText(QString::fromStdString(tray + "; Webhook发送中..."));
  // The callback touches the label only through ui_post_, which takes the text to the UI thread.
  // An absent failure means the message was delivered.
  test_notifier_->Post(
      test, [post = ui_post_, label = notify_result_label_, tray](const std::optional<std::string>& failure) {
        const std::string text = tray + (failure ? "; Webhook失败: " + *failure : "; Webhook已送达");
        post->Post([label, text] { label->setText(QString::fromStdString(text)); });
      });
}

}  // namespace tarnell::panel
