// The "自动检测" button and its dialog: the devices that answer are listed,
// the usable one selected, and only the user's choice fills and saves the
// emulator path and port.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "panel/detect_dialog.h"
#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::device;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

using DetectDialogTest = PanelTest;

const std::string kEmulator = "D:/MuMuPlayer-12.0/shell/MuMuPlayer.exe";

std::vector<DetectedDevice> Found() {
  return {
      {{16384, "MuMu实例0", kEmulator}, {true, "127.0.0.1:16384", ScreenSize{1600, 900}, true, ""}},
      {{16416, "MuMu实例1", kEmulator}, {true, "127.0.0.1:16416", ScreenSize{900, 1600}, true, ""}},
      {{5555, "BlueStacks默认端口", ""}, {false, "127.0.0.1:5555", std::nullopt, false, "端口无应答"}},
  };
}

// Runs `act` on the dialog once its table is filled, while auto_detect waits in it.
void OnFilledDialog(std::function<void(DetectDialog*, QTableWidget*)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<DetectDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* table = dialog->findChild<QTableWidget*>("detect_table");
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() > 0; }, 5000));
    act(dialog, table);
  });
}

TEST_F(DetectDialogTest, TheChosenDeviceFillsAndSavesTheEmulatorAndPort) {
  MakePanel();
  EXPECT_EQ(Find<QPushButton>("auto_detect_button")->text(), "自动检测");
  OnFilledDialog([](DetectDialog* dialog, QTableWidget* table) {
    EXPECT_EQ(dialog->windowTitle(), "自动检测");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 4)->text().toStdString(),
              "模拟器分辨率为1600x900, 请在模拟器设置中改为900x1600竖屏 (当前为横屏).");
    EXPECT_EQ(table->item(1, 4)->text(), "可用");
    EXPECT_EQ(table->item(1, 5)->text().toStdString(), kEmulator);
    EXPECT_EQ(table->selectedItems().front()->row(), 1);
    EXPECT_NE(dialog->findChild<QLabel*>("detect_status")->text().indexOf("未应答的端口: 5555"), -1);
    QTest::mouseClick(dialog->findChild<QPushButton*>("detect_use_button"), Qt::LeftButton);
  });
  panel_->auto_detect(Found);
  EXPECT_EQ(Stored()["_EMUPATH"], kEmulator);
  EXPECT_EQ(Stored()["_ADBPORT"], "16416");
  EXPECT_EQ(Find<QLabel>("adb_status_label")->text(), "已设置模拟器");
}

TEST_F(DetectDialogTest, NothingChangesWithoutTheUsersChoice) {
  WriteConfig(CompleteConfig({{"_EMUPATH", "C:/Emu/HD-Player.exe"}, {"_ADBPORT", 5555}}));
  MakePanel();
  OnFilledDialog([](DetectDialog* dialog, QTableWidget*) {
    QTest::mouseClick(dialog->findChild<QPushButton*>("detect_cancel_button"), Qt::LeftButton);
  });
  panel_->auto_detect(Found);
  EXPECT_EQ(Stored()["_EMUPATH"], "C:/Emu/HD-Player.exe");
  EXPECT_EQ(Stored()["_ADBPORT"], "5555");

  // Nothing answers: nothing to choose, and it says what to do.
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<DetectDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* status = dialog->findChild<QLabel*>("detect_status");
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith("未找到"); }, 5000));
    EXPECT_FALSE(dialog->findChild<QPushButton*>("detect_use_button")->isEnabled());
    dialog->reject();
  });
  panel_->auto_detect([] { return std::vector<DetectedDevice>{}; });
  EXPECT_EQ(Stored()["_ADBPORT"], "5555");
}

}  // namespace
