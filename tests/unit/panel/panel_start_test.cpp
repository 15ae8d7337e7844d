// What the panel shows and writes when it is created.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <fstream>

#include "app/app_version.h"
#include "common/config_var_list.h"
#include "common/resource_path.h"
#include "common/skills.h"
#include "panel/display_settings.h"
#include "tests/support/case_names.h"
#include "tests/support/process_events_until.h"
#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

// Prepares a folder, creates a panel on it and checks what creation shows in the widgets and the
// log and what it leaves in config.json. Creation itself reads, completes and saves the file, so
// the files have to be in place before the Make call, and Stored() is meaningful only after it.
// Several tests then click a checkbox, which saves at once, to see whether later saves keep to the
// same rules. The change log opens as a window of its own and is looked up through QApplication.
constexpr const char* kStars = "**********************************";

// Find() would record a failure when there is no match. Here nullptr is a valid answer, which the
// test for an unchanged version expects.
QWidget* ChangesLogWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == "changes_log_window") return window;
  }
  return nullptr;
}

using PanelStartTest = PanelTest;

TEST_F(PanelStartTest, FirstStartWritesCompleteFileLogsBannerAndShowsChangesLog) {
  MakeFirstStartPanel();

  // A first start saves twice, once before the banner and once after it. A start on a complete
  // file of the same version logs a single save.
  const std::vector<std::string> expected = {"配置已保存。",     kStars, "当前版本: 1.7.13",
                                             MakeIntroduction(), kStars, "配置已保存。"};
  // The platform's own warnings reach the log too, through the redirected error stream.
  std::vector<LogRecord> records = log_->Records();
  std::erase_if(records, [](const LogRecord& record) { return record.level != LogLevel::Info; });
  std::vector<std::string> messages;
  for (const LogRecord& record : records) messages.push_back(record.message);
  EXPECT_EQ(messages, expected);
  ASSERT_EQ(records.size(), expected.size());
  // Index 3 is the introduction. It alone is marked as a summary, and it is the text the summary
  // view is expected to show further down.
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].summary, i == 3) << i;

  const nlohmann::ordered_json stored = Stored();
  // Asserted because stored is const, and looking up a missing key in a const json object is
  // undefined behaviour. A wrong count ends the test before the lookups.
  ASSERT_EQ(stored.size(), CONFIG_VAR_LIST().size());
  EXPECT_EQ(stored["LAST_VERSION"], kVersion);
  EXPECT_EQ(stored["_FARMTARGET_TEXT"], kFirstQuest);
  // The code belongs to the catalogue's first quest, which is preselected when no quest is stored.
  EXPECT_EQ(stored["_FARMTARGET"], "CRY");
  EXPECT_EQ(stored["_ADBPORT"], "5555");
  EXPECT_EQ(stored["_RESTINTERVEL"], 0);
  EXPECT_EQ(stored["_KARMAADJUST"], "+0");
  EXPECT_EQ(stored["_ACTIVE_REST"], true);
  EXPECT_EQ(stored["_SPELLSKILLCONFIG"], nlohmann::ordered_json::array());

  QWidget* changes = ChangesLogWindow();
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(changes->windowTitle(), "更新日志");
  EXPECT_EQ(changes->size(), QSize(700, 500));
  // This folder has no CHANGES_LOG.md, so the window opens with the error text instead of staying
  // away.
  EXPECT_EQ(changes->findChild<QPlainTextEdit*>("changes_log_text")->toPlainText(),
            "错误：未找到CHANGES_LOG.md文件");
  // The window starts on top and gives that up once events are processed. The flag has to be read
  // before anything runs the event loop, or the first half of this check would come too late.
  EXPECT_TRUE(changes->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !(changes->windowFlags() & Qt::WindowStaysOnTopHint); }));

  QStringList log_lines = Find<QPlainTextEdit>("log_display")->toPlainText().split('\n');
  // The offscreen platform's notice that it cannot raise a window reaches the
  // log through the redirected error stream, whenever its pipe is drained.
  log_lines.removeIf([](const QString& line) { return line.startsWith("This plugin does not support"); });
  // Only the outer lines are compared, which are the two saves around the banner.
  EXPECT_EQ(log_lines.front(), "配置已保存。");
  EXPECT_EQ(log_lines.back(), "配置已保存。");
  EXPECT_EQ(Find<QPlainTextEdit>("summary_log_display")->toPlainText().toStdString(), MakeIntroduction());
}

// Reads in binary so that the bytes are compared as they are on disk, with no line ending
// conversion. A file that cannot be opened gives an empty string.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PanelStartTest, UnreadableFileIsKeptOnceBesideTheDefaultsItGives) {
  const std::string unreadable = "{\"_RESTINTERVEL\": 3, \"_KARMAADJUST\": ";
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before the panel reads it.
  std::ofstream(folder_ / "config.json") << unreadable;
  std::ofstream(folder_ / "config.json.bad") << "an earlier copy";
  MakeFirstStartPanel();

  EXPECT_EQ(CountMessages("错误: 无法解析 config.json: 内容在第1行第38列意外结束。将使用默认配置。"), 1);
  // The name config.json.bad is taken by an earlier copy, so this one gets the next free name, and
  // both keep their contents.
  EXPECT_EQ(FileText(folder_ / "config.json.bad2"), unreadable);
  EXPECT_EQ(FileText(folder_ / "config.json.bad"), "an earlier copy");
  EXPECT_EQ(Stored().size(), CONFIG_VAR_LIST().size());
  // The 3 could still be read in the broken text, but nothing is salvaged from it: all settings
  // come from the defaults.
  EXPECT_EQ(Stored()["_RESTINTERVEL"], 0);
  const std::string kept = "无法读取的config.json已另存为config.json.bad2, 原来的设置可从中找回。";
  EXPECT_TRUE(Find<QPlainTextEdit>("log_display")->toPlainText().contains(QString::fromStdString(kept)));

  // Later saves write the panel's file only.
  Find<QCheckBox>("skip_recover_check")->click();
  EXPECT_EQ(Stored()["_SKIPCOMBATRECOVER"], true);
  // The file is valid again after the first save, so a later save has no reason to set another
  // copy aside.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "config.json.bad3"));
  EXPECT_EQ(CountMessages(kept), 1);
}

// Valid JSON that holds no settings is as unusable as a file that does not parse.
TEST_F(PanelStartTest, AFileThatIsNotAnObjectIsKeptAsideToo) {
  std::ofstream(folder_ / "config.json") << "[1,2]";
  MakeFirstStartPanel();

  // No earlier copy exists here, so the plain .bad name is used without a number.
  EXPECT_EQ(FileText(folder_ / "config.json.bad"), "[1,2]");
  EXPECT_EQ(Stored().size(), CONFIG_VAR_LIST().size());
  EXPECT_EQ(CountMessages("无法读取的config.json已另存为config.json.bad, 原来的设置可从中找回。"), 1);
}

TEST_F(PanelStartTest, AReadOnlyFileIsNeverReplacedAndThePanelSaysItsChangesAreNotSaved) {
  WriteConfig(CompleteConfig({{"_RESTINTERVEL", 3}}));
  const std::string before = FileText(folder_ / "config.json");
  // perm_options::remove takes away the owner's write bit only and leaves the other permissions as
  // they were.
  std::filesystem::permissions(folder_ / "config.json", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  MakePanel();
  Find<QCheckBox>("skip_recover_check")->click();

  EXPECT_EQ(FileText(folder_ / "config.json"), before);
  // The panel must not get its save through by making the file writable, so the bit has to be
  // still off afterwards.
  EXPECT_EQ(
      std::filesystem::status(folder_ / "config.json").permissions() & std::filesystem::perms::owner_write,
      std::filesystem::perms::none);
  // Neither the save at creation nor the one after the click may claim success.
  EXPECT_EQ(CountMessages("配置已保存。"), 0);
  EXPECT_TRUE(
      Find<QPlainTextEdit>("log_display")
          ->toPlainText()
          .contains(
              "保存配置时发生错误: config.json是只读文件, 更改未保存。要保存设置, 请去掉该文件的只读属性。"));
  // A file that is read-only can still be read, so its settings apply as usual.
  EXPECT_EQ(Find<QLineEdit>("rest_intervel_entry")->text(), "3");
}

TEST_F(PanelStartTest, SameVersionShowsNoChangesLogAndSavesOnce) {
  WriteConfig(CompleteConfig({{"_RESTINTERVEL", 3}, {"custom_member", "kept"}}));
  MakePanel();

  EXPECT_EQ(ChangesLogWindow(), nullptr);
  EXPECT_EQ(CountMessages("配置已保存。"), 1);
  // A member the panel does not know has to survive its save, so the file cannot simply be rebuilt
  // from the known settings.
  EXPECT_EQ(Stored()["custom_member"], "kept");
  EXPECT_EQ(Find<QLineEdit>("rest_intervel_entry")->text(), "3");
}

TEST_F(PanelStartTest, NewVersionShowsTheChangesLogFile) {
  // A LAST_VERSION other than the running version is what opens the change log. Creation then
  // stores the current one, so the next start stays quiet.
  WriteConfig(CompleteConfig({{"LAST_VERSION", "1.7.12"}}));
  std::ofstream(folder_ / "CHANGES_LOG.md") << "# 1.7.13\n- 修复了若干问题\n";
  MakePanel();

  QWidget* changes = ChangesLogWindow();
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(changes->findChild<QPlainTextEdit*>("changes_log_text")->toPlainText(),
            "# 1.7.13\n- 修复了若干问题\n");
  EXPECT_EQ(Stored()["LAST_VERSION"], kVersion);
}

// The change log the build puts beside resources/, as a package does: a first
// start in an empty folder shows it, and it tells of this version.
TEST_F(PanelStartTest, FirstStartInAnEmptyFolderShowsTheShippedChangesLog) {
  // The resource base is shared by the whole program, so the test catalogue's base is remembered
  // before InitResourceBase replaces it.
  const std::filesystem::path test_base = ResourceBase();
  InitResourceBase(nullptr);
  const std::filesystem::path shipped = ResourceBase() / "CHANGES_LOG.md";
  MakeFirstStartPanel();
  // Put back before the first ASSERT, since a failed one returns at once and would leave the later
  // tests on the wrong base.
  SetResourceBase(test_base);

  // Without this, the text could have come from the user folder and not from the shipped file.
  ASSERT_FALSE(std::filesystem::exists(folder_ / "CHANGES_LOG.md"));
  const std::string text = FileText(shipped);
  // The closing newline makes the match exact: a search for 1.7.1 would otherwise be satisfied by
  // a heading for 1.7.13. The qualified name is the program's own version, not the fixture's
  // constant.
  EXPECT_NE(text.find(std::string("## v") + tarnell::app::kVersion + "\n"), std::string::npos) << shipped;
  QWidget* changes = ChangesLogWindow();
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(changes->findChild<QPlainTextEdit*>("changes_log_text")->toPlainText().toStdString(), text);
}

TEST_F(PanelStartTest, WindowLayoutAtCreation) {
  MakeFirstStartPanel();
  EXPECT_EQ(panel_->size(), QSize(550, 683));
  EXPECT_EQ(panel_->windowTitle().toStdString(), MakeTitle(kVersion));
  EXPECT_TRUE(panel_->windowTitle().startsWith("Tarnell "));
  EXPECT_TRUE(panel_->windowTitle().contains("自动刷怪 v1.7.13 "));
  for (const char* name :
       {"update_sep", "find_update", "update_text", "button_auto_download", "button_manual_download"})
    EXPECT_FALSE(Find<QWidget>(name)->isVisible()) << name;
  EXPECT_EQ(Find<QPushButton>("start_stop_btn")->text(), "脚本, 启动!");
  auto* quests = Find<QComboBox>("farm_target_combo");
  // The count is asserted before the entry at index 1 is read. The entries follow the catalogue's
  // order.
  ASSERT_EQ(quests->count(), 3);
  EXPECT_EQ(quests->itemText(1), kSecondQuest);
  EXPECT_EQ(quests->currentText(), kFirstQuest);
  EXPECT_EQ(Find<QLabel>("adb_status_label")->text(), "未设置模拟器");
}

// One stored value and what the opener box, the karma box and the karma label show for it. warned
// tells whether a log line starting with "警告: " is expected.
struct StoredCase {
  const char* name;
  nlohmann::ordered_json changes;
  const char* opener;
  const char* karma_choice;
  const char* karma_count;
  bool warned;
};

class StoredValuesTest : public PanelTest, public ::testing::WithParamInterface<StoredCase> {};

// A value that is out of range or of the wrong type falls back to the default and logs a warning.
// A usable one is shown without any warning.
TEST_P(StoredValuesTest, ComboBoxesShowStoredValuesOrFallBack) {
  const StoredCase& c = GetParam();
  WriteConfig(CompleteConfig(c.changes));
  MakePanel();

  EXPECT_EQ(Find<QComboBox>("who_will_open_combobox")->currentText(), c.opener);
  EXPECT_EQ(Find<QComboBox>("karma_adjust_combobox")->currentText(), c.karma_choice);
  EXPECT_EQ(Find<QLabel>("karma_count_label")->text(), c.karma_count);
  bool warned = false;
  for (const std::string& message : log_->Messages()) warned |= message.rfind("警告: ", 0) == 0;
  EXPECT_EQ(warned, c.warned);
}

// The sign of the karma picks the direction and the label keeps the stored text: "-17" gives
// 善→中立,中立→恶 with "-17" beside it. Both "+0" and "-0" mean no change, and "-0" is not rewritten.
// The opener has to be a number, so the string "2" is refused although 2 might be valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValuesTest,
    ::testing::Values(StoredCase{"opener3", {{"_WHOWILLOPENIT", 3}}, "右上", "维持现状", "+0", false},
                      StoredCase{"minus0", {{"_KARMAADJUST", "-0"}}, "随机", "维持现状", "-0", false},
                      StoredCase{"plus5", {{"_KARMAADJUST", "+5"}}, "随机", "恶→中立,中立→善", "+5", false},
                      StoredCase{
                          "minus17", {{"_KARMAADJUST", "-17"}}, "随机", "善→中立,中立→恶", "-17", false},
                      StoredCase{"bad_karma", {{"_KARMAADJUST", "lots"}}, "随机", "维持现状", "+0", true},
                      StoredCase{"opener9", {{"_WHOWILLOPENIT", 9}}, "随机", "维持现状", "+0", true},
                      StoredCase{"opener_text", {{"_WHOWILLOPENIT", "2"}}, "随机", "维持现状", "+0", true}),
    tarnell::tests::ByCaseName());

TEST_F(PanelStartTest, SkillBoxesTickOnlyForCompleteStoredGroups) {
  // Leaves out the first skill of the group, which requires the group to have at least one. The
  // control skills are then added in full.
  std::vector<std::string> stored(FULL_AOE_SKILLS.begin() + 1, FULL_AOE_SKILLS.end());
  stored.insert(stored.end(), CC_SKILLS.begin(), CC_SKILLS.end());
  WriteConfig(CompleteConfig({{"_SPELLSKILLCONFIG", stored}}));
  MakePanel();

  // One missing skill is enough to leave a group's box unticked, so a tick always means that the
  // whole group is stored.
  EXPECT_FALSE(Find<QCheckBox>("btn_enable_full_aoe")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("btn_enable_cc")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("btn_enable_all")->isChecked());
  EXPECT_EQ(Find<QCheckBox>("btn_enable_cc")->text(), "启用群体控制");
}

TEST_F(PanelStartTest, StaleQuestNameSavesNoCode) {
  WriteConfig(CompleteConfig({{"_FARMTARGET_TEXT", "已删除的地下城"}}));
  MakePanel();

  // A name that is no longer in the catalogue has no code, and an empty one is saved instead of
  // the code of some other quest. The name itself is kept.
  EXPECT_EQ(Stored()["_FARMTARGET"], "");
  EXPECT_EQ(Stored()["_FARMTARGET_TEXT"], "已删除的地下城");
  EXPECT_EQ(Find<QComboBox>("farm_target_combo")->currentText(), "");
  // The name is not an entry of the box, so nothing is selected and the old choice appears as
  // placeholder text only.
  EXPECT_EQ(Find<QComboBox>("farm_target_combo")->placeholderText(), "已删除的地下城");
}

TEST_F(PanelStartTest, StoredNumericPortIsShownAndSavedAsText) {
  WriteConfig(CompleteConfig({{"_ADBPORT", 16384}}));
  MakePanel();
  EXPECT_EQ(Find<QLineEdit>("adb_port_entry")->text(), "16384");
  // The port was stored as a number and comes back as a string, because creation saves the file
  // again in the panel's own form.
  EXPECT_EQ(Stored()["_ADBPORT"], "16384");
}

}  // namespace
