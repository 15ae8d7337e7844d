// The "挂机" rows: stop conditions, the after-run action and the webhook are
// saved as the user sets them, and "测试通知" says how its test went.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTest>

#include "common/farm_config.h"
#include "panel/tray_icon.h"
#include "tests/unit/panel/panel_fixture.h"
#include "tests/unit/panel/widget_driving.h"
#include "tests/unit/update/loopback_http_server.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

using UnattendedControlsTest = PanelTest;

// Selecting everything first makes the typed text replace the old value instead of adding to it.
// The closing Return makes a QLineEdit report that editing is finished, which Qt holds back while
// a validator finds the text incomplete.
void TypeAndLeave(QLineEdit* entry, const QString& text) {
  entry->setFocus();
  entry->selectAll();
  QTest::keyClicks(entry, text);
  QTest::keyClick(entry, Qt::Key_Return);
}

TEST_F(UnattendedControlsTest, AFileWithoutTheNewKeysShowsTheirDefaults) {
  MakePanel();
  EXPECT_EQ(Find<QLineEdit>("stop_after_laps_entry")->text(), "0");
  EXPECT_EQ(Find<QLineEdit>("stop_at_time_entry")->text(), "");
  EXPECT_EQ(Find<QComboBox>("after_run_action_combobox")->currentText(), "无");
  EXPECT_EQ(Find<QComboBox>("webhook_body_combobox")->currentText().toStdString(), kPlainWebhookBody);
}

TEST_F(UnattendedControlsTest, EditsAndPicksAreSavedAtOnce) {
  MakePanel();
  TypeAndLeave(Find<QLineEdit>("stop_after_laps_entry"), "20");
  TypeAndLeave(Find<QLineEdit>("stop_after_hours_entry"), "8");
  TypeAndLeave(Find<QLineEdit>("stop_at_time_entry"), "06:30");
  TypeAndLeave(Find<QLineEdit>("notify_every_laps_entry"), "5");
  TypeAndLeave(Find<QLineEdit>("webhook_url_entry"), "https://example.com/hook/abc");
  PickEntry(Find<QComboBox>("after_run_action_combobox"), "关闭模拟器");
  PickEntry(Find<QComboBox>("webhook_body_combobox"), kTextWebhookBody);
  // Read once after all seven changes, with no save step or wait in between, so a change written
  // late, or one that dropped an earlier key, fails below.
  const auto stored = Stored();
  EXPECT_EQ(stored["_STOPAFTERLAPS"], 20);
  EXPECT_EQ(stored["_STOPAFTERHOURS"], 8);
  EXPECT_EQ(stored["_STOPATTIME"], "06:30");
  EXPECT_EQ(stored["_NOTIFYEVERYLAPS"], 5);
  EXPECT_EQ(stored["_WEBHOOKURL"], "https://example.com/hook/abc");
  // The action is stored as the enumerator's integer, not as the label picked, so renumbering the
  // enumerators would change what saved files mean.
  EXPECT_EQ(stored["_AFTERRUNACTION"], static_cast<int>(AfterRunAction::CloseEmulator));
  EXPECT_EQ(stored["_WEBHOOKBODY"], kTextWebhookBody);
}

TEST_F(UnattendedControlsTest, TheTimeEntryTakesOnlyAClockTime) {
  MakePanel();
  auto* entry = Find<QLineEdit>("stop_at_time_entry");
  // The x fits nowhere in a clock time, so that key is dropped and 9:4 stays, still one minute
  // digit short when Return comes.
  TypeAndLeave(entry, "9:4x");
  EXPECT_EQ(entry->text(), "9:4");
  // Not a whole time yet: nothing is saved.
  EXPECT_EQ(Stored().value("_STOPATTIME", ""), "");
  TypeAndLeave(entry, "23:05");
  EXPECT_EQ(Stored()["_STOPATTIME"], "23:05");
}

TEST_F(UnattendedControlsTest, TheTestButtonSendsThroughTheWebhookAndSaysHowItWent) {
  // Qt's application proxy applies to the whole process; NoProxy keeps the request for the
  // loopback server from being routed elsewhere.
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  LoopbackHttpServer server;
  server.Serve("/hook", {Reply(200, "ok")});
  MakePanel();
  auto* label = Find<QLabel>("notify_result_label");
  // With no webhook set there is no reply to wait for, so the label must hold the whole answer as
  // soon as the click returns.
  QTest::mouseClick(Find<QPushButton>("button_test_notification"), Qt::LeftButton);
  EXPECT_EQ(label->text(), "系统托盘不可用; 未设置Webhook");

  TypeAndLeave(Find<QLineEdit>("webhook_url_entry"), QString::fromStdString(server.origin() + "/hook"));
  QTest::mouseClick(Find<QPushButton>("button_test_notification"), Qt::LeftButton);
  // The reply arrives through the event loop, which qWaitFor keeps running; it returns as soon as
  // the label matches, so 10 s is only the upper bound.
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "系统托盘不可用; Webhook已送达"; }, 10000))
      << label->text().toStdString();
  // One request for one click with a URL set; the assertion also guards the index on the next
  // line.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].body, "Tarnell: 测试通知: 如果你看到这条消息, 通知设置正确.");

  server.Serve("/hook", {Reply(500, "down")});
  QTest::mouseClick(Find<QPushButton>("button_test_notification"), Qt::LeftButton);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return label->text().contains("Webhook失败: 服务器答复HTTP 500"); }, 30000))
      << label->text().toStdString();
}

TEST(TrayToolTip, NamesTheRunningTarget) {
  EXPECT_EQ(TrayToolTip(true, "水晶洞窟"), "Tarnell: 运行中 - 水晶洞窟");
  // The target is passed here too, but an idle tooltip must leave it out.
  EXPECT_EQ(TrayToolTip(false, "水晶洞窟"), "Tarnell: 空闲");
}

}  // namespace
