// The settings controls: what a user's edit shows and writes.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "panel/template_tool_window.h"
#include "tests/support/case_names.h"
#include "tests/unit/panel/panel_fixture.h"
#include "tests/unit/panel/widget_driving.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

using PanelControlsTest = PanelTest;

TEST_F(PanelControlsTest, PickingAQuestSavesItsCode) {
  MakePanel();
  PickEntry(Find<QComboBox>("farm_target_combo"), kSecondQuest);

  // One pick changes two members that belong together, the shown name and the catalogue's code for
  // it.
  EXPECT_EQ(Stored()["_FARMTARGET_TEXT"], kSecondQuest);
  EXPECT_EQ(Stored()["_FARMTARGET"], kSecondCode);
}

TEST_F(PanelControlsTest, TheTemplateToolButtonOpensOneToolWindow) {
  MakePanel();
  auto* button = Find<QPushButton>("template_tool_button");
  QTest::mouseClick(button, Qt::LeftButton);
  // The second click comes while the first window exists and must not create another. The search
  // below covers the panel's children, so the tool window also has to belong to the panel.
  QTest::mouseClick(button, Qt::LeftButton);
  const QList<TemplateToolWindow*> tools = panel_->findChildren<TemplateToolWindow*>();
  ASSERT_EQ(tools.size(), 1);
  EXPECT_TRUE(tools.front()->isVisible());
  EXPECT_EQ(tools.front()->windowTitle(), QString::fromUtf8("模板工具"));
}

TEST_F(PanelControlsTest, PickingAnOpenerSavesItsNumber) {
  MakePanel();
  PickEntry(Find<QComboBox>("who_will_open_combobox"), "中下");
  // The file holds a number for the opener, not the text shown in the list.
  EXPECT_EQ(Stored()["_WHOWILLOPENIT"], 5);
}

TEST_F(PanelControlsTest, PickedEmulatorAdbIsSavedAsItsPlayer) {
  const std::filesystem::path folder = folder_ / "BlueStacks Like" / "bin";
  std::filesystem::create_directories(folder);
  // Gives the dialog a real file to select, in a folder whose name contains a space.
  std::ofstream(folder / "HD-Adb.exe") << "stub";
  MakePanel();

  QString title;
  QStringList filters;
  // Has to be queued before the click: the click does not return until the modal dialog closes,
  // and this timer fires inside the dialog's own event loop. The captured variables outlive it
  // because the click returns first.
  QTimer::singleShot(0, [&] {
    auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    title = picker->windowTitle();
    filters = picker->nameFilters();
    picker->selectFile(QString::fromStdString((folder / "HD-Adb.exe").string()));
    // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
    // base class and still runs the file dialog's override.
    static_cast<QDialog*>(picker)->accept();
  });
  QTest::mouseClick(Find<QPushButton>("adb_path_change_button"), Qt::LeftButton);

  EXPECT_EQ(title, "选择ADB执行文件");
  EXPECT_EQ(filters, QStringList({"Executable (*.exe)", "All files (*.*)"}));
  // The chosen file was HD-Adb.exe; the stored path names HD-Player.exe in the same folder.
  EXPECT_EQ(Stored()["_EMUPATH"], (folder / "HD-Player.exe").string());
  EXPECT_EQ(Find<QLabel>("adb_status_label")->text(), "已设置模拟器");
  // The dialog remembers its history in the test programs' own folder, not the user's.
  const std::filesystem::path own_config = std::filesystem::path(TARNELL_TEST_USER_FOLDERS) / "config";
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString(),
            own_config.string());
  EXPECT_TRUE(std::filesystem::exists(own_config / "QtProject.conf"));
}

TEST_F(PanelControlsTest, CancelledPickerChangesNothing) {
  WriteConfig(CompleteConfig({{"_EMUPATH", ""}}));
  MakePanel();
  const int saves = CountMessages("配置已保存。");
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  QTest::mouseClick(Find<QPushButton>("adb_path_change_button"), Qt::LeftButton);
  EXPECT_EQ(CountMessages("配置已保存。"), saves);
  EXPECT_EQ(Find<QLabel>("adb_status_label")->text(), "未设置模拟器");
}

TEST_F(PanelControlsTest, StoredAdbPathIsRewrittenAtTheFirstSave) {
  WriteConfig(CompleteConfig({{"_EMUPATH", "D:/Emu/HD-Adb.exe"}}));
  MakePanel();
  // No control is touched here. Building the panel is enough to turn D:/Emu/HD-Adb.exe into
  // D:/Emu/HD-Player.exe in the file.
  EXPECT_EQ(Stored()["_EMUPATH"], "D:/Emu/HD-Player.exe");
  EXPECT_EQ(Find<QLabel>("adb_status_label")->text(), "已设置模拟器");
}

TEST_F(PanelControlsTest, NumberEntriesTakeDigitsOnly) {
  MakePanel();
  for (const char* name : {"adb_port_entry", "rest_intervel_entry"}) {
    auto* entry = Find<QLineEdit>(name);
    entry->setFocus();
    // Moves the cursor to the end without selecting, so the typed keys are appended to the present
    // text instead of replacing it.
    entry->end(false);
    QTest::keyClicks(entry, "7x-");
    // Of the keys 7, x and -, just the 7 gets through, so it must be the last character.
    EXPECT_EQ(entry->text().back(), '7') << name;
    EXPECT_FALSE(entry->text().contains('x')) << name;
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    // The digit filter must still let the field become empty; the empty-interval tests depend on
    // reaching that state.
    EXPECT_EQ(entry->text(), "") << name;
  }
}

TEST_F(PanelControlsTest, PortEntrySavedByItsButton) {
  MakePanel();
  auto* port = Find<QLineEdit>("adb_port_entry");
  port->selectAll();
  QTest::keyClicks(port, "16384");
  QTest::mouseClick(Find<QPushButton>("button_save_adb_port"), Qt::LeftButton);
  // The port is stored as a string, unlike the rest interval, which is stored as a number.
  EXPECT_EQ(Stored()["_ADBPORT"], "16384");
}

TEST_F(PanelControlsTest, EmptyIntervalAbandonsTheSaveWithAnError) {
  WriteConfig(CompleteConfig({{"_RESTINTERVEL", 4}}));
  MakePanel();
  auto* interval = Find<QLineEdit>("rest_intervel_entry");
  interval->selectAll();
  QTest::keyClick(interval, Qt::Key_Backspace);
  // Counted after the field was emptied, so the comparison below covers the button click alone.
  const int saves = CountMessages("配置已保存。");

  QTest::mouseClick(Find<QPushButton>("button_save_rest_intervel"), Qt::LeftButton);

  EXPECT_EQ(CountMessages("配置已保存。"), saves);
  // The abandoned save leaves the file as it was, with the 4 written at the start of the test.
  EXPECT_EQ(Stored()["_RESTINTERVEL"], 4);
  const std::vector<LogRecord> records = log_->Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().level, LogLevel::Error);
  // The error names the member that could not be read, so a user can tell which field to correct.
  EXPECT_NE(records.back().message.find("_RESTINTERVEL"), std::string::npos);

  // The field is still empty, so typing 2 makes the whole text "2". A failed save must not block
  // the next valid one.
  QTest::keyClicks(interval, "2");
  QTest::mouseClick(Find<QPushButton>("button_save_rest_intervel"), Qt::LeftButton);
  EXPECT_EQ(Stored()["_RESTINTERVEL"], 2);
}

TEST_F(PanelControlsTest, RestTickEnablesTheIntervalControls) {
  MakePanel();
  auto* rest = Find<QCheckBox>("active_rest_check");
  // The click below toggles the box, so the expectations after it hold only if it starts ticked,
  // as CompleteConfig sets it.
  ASSERT_TRUE(rest->isChecked());
  EXPECT_TRUE(Find<QLineEdit>("rest_intervel_entry")->isEnabled());
  QTest::mouseClick(rest, Qt::LeftButton);
  EXPECT_FALSE(Find<QLineEdit>("rest_intervel_entry")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("button_save_rest_intervel")->isEnabled());
  EXPECT_EQ(Stored()["_ACTIVE_REST"], false);
}

TEST_F(PanelControlsTest, PlainCheckBoxesSaveTheirTick) {
  MakePanel();
  const std::vector<std::pair<const char*, const char*>> boxes = {
      {"random_chest_check", "_SMARTDISARMCHEST"},
      {"skip_recover_check", "_SKIPCOMBATRECOVER"},
      {"skip_chest_recover_check", "_SKIPCHESTRECOVER"},
  };
  for (const auto& [name, key] : boxes) {
    QTest::mouseClick(Find<QCheckBox>(name), Qt::LeftButton);
    // CompleteConfig stores false for these three members, so a single click has to give true.
    EXPECT_EQ(Stored()[key], true) << name;
  }
}

TEST_F(PanelControlsTest, EmulatorStatusFollowsThePathFromAnyChange) {
  WriteConfig(CompleteConfig({{"_EMUPATH", "C:/Emu/MuMuPlayer.exe"}}));
  MakePanel();
  auto* status = Find<QLabel>("adb_status_label");
  EXPECT_EQ(status->text(), "已设置模拟器");
  EXPECT_TRUE(status->styleSheet().contains("green"));

  // MakePanel keeps a config.json that already exists, so the second panel starts from this empty
  // path and not from the defaults.
  WriteConfig(CompleteConfig({{"_EMUPATH", ""}}));
  panel_.reset();
  MakePanel();
  // The first label was destroyed together with its panel, so the pointer has to be looked up
  // again.
  status = Find<QLabel>("adb_status_label");
  EXPECT_EQ(status->text(), "未设置模拟器");
  EXPECT_TRUE(status->styleSheet().contains("red"));
}

// One row of the table: the count in config.json before the panel is built, the entry the user
// picks, the text then expected in both the file and the label, and whether the pick logs a save.
struct KarmaCase {
  const char* name;
  const char* pending;
  const char* pick;
  const char* stored;  // after the pick
  bool saved;
};

class KarmaPickTest : public PanelTest, public ::testing::WithParamInterface<KarmaCase> {};

TEST_P(KarmaPickTest, PickFollowsThePendingCount) {
  const KarmaCase& c = GetParam();
  WriteConfig(CompleteConfig({{"_KARMAADJUST", c.pending}}));
  MakePanel();
  // Taken after the panel is built, so saves made during start-up do not count towards the pick.
  const int saves = CountMessages("配置已保存。");

  PickEntry(Find<QComboBox>("karma_adjust_combobox"), c.pick);

  EXPECT_EQ(Stored()["_KARMAADJUST"], c.stored);
  EXPECT_EQ(Find<QLabel>("karma_count_label")->text(), c.stored);
  EXPECT_EQ(CountMessages("配置已保存。") - saves, c.saved ? 1 : 0);
}

// These are the entries of the karma list. In the table below kGood goes with positive counts,
// kEvil with negative ones and kKeep with "+0".
constexpr const char* kKeep = "维持现状";
constexpr const char* kGood = "恶→中立,中立→善";
constexpr const char* kEvil = "善→中立,中立→恶";

// A pick in the direction of a non-zero pending count keeps it: "+5" with kGood stays "+5". The
// opposite direction starts afresh, so "-3" with kGood becomes "+17". Zero has no direction to
// keep, so even "-0" with kEvil becomes "-17". No save happens in the rows where the stored text
// does not change.
INSTANTIATE_TEST_SUITE_P(Table, KarmaPickTest,
                         ::testing::Values(KarmaCase{"zero_keep", "+0", kKeep, "+0", false},
                                           KarmaCase{"zero_good", "+0", kGood, "+17", true},
                                           KarmaCase{"zero_evil", "-0", kEvil, "-17", true},
                                           KarmaCase{"plus_keep", "+5", kKeep, "+0", true},
                                           KarmaCase{"plus_good", "+5", kGood, "+5", false},
                                           KarmaCase{"plus_evil", "+5", kEvil, "-17", true},
                                           KarmaCase{"minus_keep", "-3", kKeep, "+0", true},
                                           KarmaCase{"minus_good", "-3", kGood, "+17", true},
                                           KarmaCase{"minus_evil", "-3", kEvil, "-3", false}),
                         tarnell::tests::ByCaseName());

TEST_F(PanelControlsTest, UnsignedKarmaCountIsSavedWithPlus) {
  WriteConfig(CompleteConfig({{"_KARMAADJUST", "17"}}));
  MakePanel();
  // The sign is added while the panel is built, without a pick, and the label shows the same
  // normalized text.
  EXPECT_EQ(Stored()["_KARMAADJUST"], "+17");
  EXPECT_EQ(Find<QLabel>("karma_count_label")->text(), "+17");
}

}  // namespace
