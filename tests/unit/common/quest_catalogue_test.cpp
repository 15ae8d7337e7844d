/*
 * Checks how the quest catalogue is read, from the name-to-code list up to a complete FarmQuest
 * for the chosen farm target. Catalogue writes a JSON text where the loader looks for it and
 * redirects the resource base there; LoadQuest then picks the entry, fills the quest's fields and
 * applies extraConfig to the settings passed in. Most of the tables pair a bad entry with the
 * exact error text, which ErrorOf extracts from the exception. The resource base is shared by the
 * whole process, so whoever changes it has to put it back.
 */
#include "common/quest_catalogue.h"

#include <gtest/gtest.h>

#include "common/farm_config_fields.h"
#include "common/resource_path.h"
#include "tests/kit/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
// A resource base holding the given catalogue text.
class Catalogue {
 public:
  // The old base is read in the initialiser list, before the body replaces it, so the destructor
  // has the right value to restore.
  explicit Catalogue(const std::string& text) : old_base_(ResourceBase()) {
    fs::create_directories(folder_ / "resources/quest");
    WriteFileText(folder_ / "resources/quest/quest.json", text);
    SetResourceBase(folder_.path());
  }
  // The body runs before folder_ is destroyed, so the base does not point into the temporary
  // folder once that has gone.
  ~Catalogue() { SetResourceBase(old_base_); }

 private:
  TempFolder folder_;
  fs::path old_base_;
};

// Catches what derives from std::exception; anything else escapes and fails the test. When f
// returns normally the final return is reached, and the shell command test relies on that for its
// allowed rows.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}
}  // namespace

TEST(BuildQuestReflection, MapsNamesToCodesInCatalogueOrder) {
  Catalogue catalogue(R"({"z_code": {"questName": "Z"}, "a_code": {"questName": "甲", "type": 1}})");
  const QuestReflection quests = BuildQuestReflection();
  // z_code stands first in the text and first in the result, so the order is that of the file and
  // not sorted by code. That needs an ordered JSON type, since nlohmann's plain one sorts its
  // keys.
  EXPECT_EQ(quests, (QuestReflection{{"Z", "z_code"}, {"甲", "a_code"}}));
  EXPECT_EQ(QuestCodeOf(quests, "甲"), "a_code");
  EXPECT_EQ(QuestCodeOf(quests, "乙"), std::nullopt);
}

TEST(BuildQuestReflection, AMissingOrBrokenCatalogueHasNoQuests) {
  {
    Catalogue catalogue("{broken");
    LogCapture capture;
    // A file that cannot be parsed is reported in the log and gives an empty result, with no
    // exception to the caller.
    EXPECT_TRUE(BuildQuestReflection().empty());
    ASSERT_EQ(capture.Messages().size(), 1u);
    // rfind with position 0 is a prefix test; the rest of the message is left open here.
    EXPECT_EQ(capture.Messages()[0].rfind("错误: 无法解析 ", 0), 0u);
  }
  TempFolder empty;
  // No Catalogue is used, as the file has to be absent, so the base is saved and restored by hand.
  const fs::path old = ResourceBase();
  SetResourceBase(empty.path());
  EXPECT_TRUE(BuildQuestReflection().empty());
  SetResourceBase(old);
}

TEST(BuildQuestReflection, StopsOnAMissingOrRepeatedOrWrongName) {
  // Rows in order: a second entry without a name, two codes sharing the name A, a name that is a
  // number, and an entry that is a list. One bad entry stops the whole build, even after a good
  // one.
  const struct {
    const char* catalogue;
    const char* error;
  } cases[] = {
      {R"({"a": {"questName": "A"}, "b": {"questId": 2}})", "不存在'questName'属性: 'questName'."},
      {R"({"a": {"questName": "A"}, "b": {"questName": "A"}})", "Duplicate questName found: 'A'"},
      {R"({"a": {"questName": 7}})", "任务'a'的成员'questName'有误: 需要文本, 得到: 7"},
      {R"({"a": []})", "任务'a'不是JSON对象"},
  };
  // Passes the parsed JSON straight to the overload that takes it, so no file or resource base is
  // involved.
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { BuildQuestReflection(Json::parse(c.catalogue)); }), c.error);
}

TEST(LoadQuest, LoadsTheEntryOfTheFarmTargetWithItsOverrides) {
  // The entry mixes known fields, an unknown member, an unknown override and a neighbour with a
  // field of its own, so one load shows what is taken, what is skipped and what must not leak
  // across.
  Catalogue catalogue(R"({
    "other": {"questName": "O", "_DUNGWAITTIMEOUT": 9},
    "dung": {"questName": "D", "questId": 3, "type": "x", "_TYPE": "dungeon",
             "_TARGETINFOLIST": [["chest"], ["position", "左上", [560, 982], true]],
             "_EOT": [["press", "dungFlag", [], 1]], "_preEOTcheck": "gate",
             "_SPECIALDIALOGOPTION": ["yes"], "_SPECIALFORCESTOPINGSYMBOL": ["end"],
             "_SPELLSEQUENCE": {"boss": ["FIRE", "ICE"]}, "_NOTAFIELD": 1,
             "extraConfig": {"_SYSTEMAUTOCOMBAT": true, "_NOSUCH": 2}}})");
  FarmConfig setting;
  setting.options.farmtarget = "dung";
  LogCapture capture;

  const FarmQuest quest = LoadQuest(setting);

  // Unknown names are logged at Info and skipped, and the load still succeeds. The member of the
  // quest is reported before the one inside extraConfig.
  EXPECT_EQ(capture.Messages(),
            (std::vector<std::string>{"'_NOTAFIELD'并不存在于FarmQuest中.",
                                      "Warning: Config has no attribute '_NOSUCH' to override"}));
  for (const LogRecord& r : capture.Records()) EXPECT_EQ(r.level, LogLevel::Info);
  // The override lands in the caller's own settings: LoadQuest changes the object it is given as
  // well as returning a quest.
  EXPECT_TRUE(setting.options.systemautocombat);
  // The 9 belongs to the entry "other"; this quest has no such member and keeps the default.
  EXPECT_EQ(quest.dungwaittimeout, 0);
  // The entry has both "type" and "_TYPE". The field is filled from the second, so the "x" must
  // not show up here.
  EXPECT_EQ(quest.type, Json("dungeon"));
  // Asserted rather than expected, because the lines below dereference the optional and index into
  // the list.
  ASSERT_TRUE(quest.targetinfolist);
  ASSERT_EQ(quest.targetinfolist->size(), 2u);
  // The pair [560, 982] in the row's third place becomes a Position.
  EXPECT_EQ((*quest.targetinfolist)[1].roi, TargetRoi(Position{560, 982}));
  ASSERT_TRUE(quest.eot);
  ASSERT_EQ(quest.eot->size(), 1u);
  EXPECT_TRUE((*quest.eot)[0].press);
  // A target given as one text is stored as a list with a single name.
  EXPECT_EQ((*quest.eot)[0].target.names, std::vector<std::string>{"dungFlag"});
  EXPECT_TRUE((*quest.eot)[0].fallback.steps.empty());
  EXPECT_EQ((*quest.eot)[0].wait, 1);
  EXPECT_EQ(quest.preeotcheck, "gate");
  EXPECT_EQ(quest.specialdialogoption, std::vector<std::string>{"yes"});
  EXPECT_EQ(quest.specialforcestopingsymbol, std::vector<std::string>{"end"});
  EXPECT_EQ(quest.spellsequence, Json::parse(R"({"boss": ["FIRE", "ICE"]})"));
}

TEST(LoadQuest, FieldsTheEntryLacksKeepTheirDefaults) {
  Catalogue catalogue(R"({"q": {"questName": "Q"}})");
  FarmConfig setting;
  setting.options.farmtarget = "q";
  const FarmQuest quest = LoadQuest(setting);
  EXPECT_EQ(quest.dungwaittimeout, 0);
  // These members are optionals, so a field missing from the entry can be told from one given as
  // empty.
  EXPECT_FALSE(quest.targetinfolist || quest.eot || quest.preeotcheck || quest.specialdialogoption ||
               quest.specialforcestopingsymbol || quest.spellsequence || quest.type);
}

TEST(LoadQuest, AMissingQuestOrAMemberOfTheWrongKindIsAClearError) {
  // Each row breaks one member, and the expected text names quest, member and offending value. In
  // the first _EOT row the bad fallback is in the second press, so the whole list has to be
  // checked at load.
  const struct {
    const char* entry;
    const char* error;
  } cases[] = {
      {R"({"questName": "Q", "_TARGETINFOLIST": {"a": 1}})",
       "任务'q'的成员'_TARGETINFOLIST'有误: 需要目标行列表, 得到: {\"a\":1}"},
      {R"({"questName": "Q", "_TARGETINFOLIST": [["a", 1, 2, 3, 4]]})",
       "任务'q'的成员'_TARGETINFOLIST'有误: 目标行无效: [\"a\",1,2,3,4]"},
      // A malformed Edge-of-Town row is refused when the quest is loaded, not mid-lap.
      {R"({"questName": "Q", "_EOT": [["press", "a", ["EdgeOfTown", [1, 1]], 1], ["press", "b", [1, 2, 3], 1]]})",
       "任务'q'的成员'_EOT'有误: 非法的后备动作: 1"},
      {R"({"questName": "Q", "_EOT": [["press", 7, [], 1]]})", "任务'q'的成员'_EOT'有误: 非法的目标: 7"},
      {R"({"questName": "Q", "_DUNGWAITTIMEOUT": "5"})",
       "任务'q'的成员'_DUNGWAITTIMEOUT'有误: 需要0到3600之间的秒数, 得到: \"5\""},
      {R"({"questName": "Q", "_SPELLSEQUENCE": {"f": "FIRE"}})",
       "任务'q'的成员'_SPELLSEQUENCE'有误: 需要文本列表, 得到: \"FIRE\""},
      {R"({"questName": "Q", "extraConfig": {"_RESTINTERVEL": "3"}})",
       "任务'q'的成员'extraConfig'有误: FarmConfig字段'_RESTINTERVEL'需要整数, 得到: \"3\""},
  };
  for (const auto& c : cases) {
    // The entry carries its own braces here and becomes the sole quest, q. The object lives for
    // one pass of the loop, so the base is restored before the next row.
    Catalogue catalogue(std::string(R"({"q": )") + c.entry + "}");
    FarmConfig setting;
    setting.options.farmtarget = "q";
    EXPECT_EQ(ErrorOf([&] { LoadQuest(setting); }), c.error);
  }
  Catalogue catalogue(R"({"q": {"questName": "Q"}})");
  FarmConfig setting;
  setting.options.farmtarget = "";
  EXPECT_EQ(ErrorOf([&] { LoadQuest(setting); }), "任务目录中没有任务''");
}

// Each of these loads today and then taps off the screen, waits for ever, runs
// a command in the device's shell, launches another program or reads a file
// outside the images; refused at load, the line names the quest and the member.
TEST(LoadQuest, AQuestThatCannotBeFarmedIsRefusedNamingTheQuestAndTheMember) {
  // Ends in a comma, so a row appends its own member. The type matters: a dungeon without targets
  // is refused, while an entry without a type loads without them.
  const std::string dungeon = R"("questName": "Q", "_TYPE": "dungeon", )";
  // Coordinates run from 0 to 899 and 0 to 1599, so a y of 1600 is already outside. 4294967396 is
  // 2^32 + 100 and would pass as 100 if cut to 32 bits, so the range has to be checked before
  // narrowing. 18446744073709551615 is 2^64 - 1, more than a signed 64-bit integer holds.
  const struct {
    std::string entry;
    std::string error;
  } cases[] = {
      {dungeon + R"("_EOT": [])", "任务'q'的成员'_TARGETINFOLIST'有误: 地下城任务没有目标"},
      {dungeon + R"("_TARGETINFOLIST": [])", "任务'q'的成员'_TARGETINFOLIST'有误: 地下城任务没有目标"},
      {dungeon + R"("_TARGETINFOLIST": [["position", "左上", [950, 982]]])",
       "任务'q'的成员'_TARGETINFOLIST'有误: 目标'position': [950,982]超出900x1600的屏幕"},
      {dungeon + R"("_TARGETINFOLIST": [["position", "左上", [9223372036854775807, 982]]])",
       "任务'q'的成员'_TARGETINFOLIST'有误: 目标'position': [9223372036854775807,982]超出900x1600的屏幕"},
      {dungeon + R"("_TARGETINFOLIST": [["position", "左上", [4294967396, 982]]])",
       "任务'q'的成员'_TARGETINFOLIST'有误: 目标'position': [4294967396,982]超出900x1600的屏幕"},
      {dungeon + R"("_TARGETINFOLIST": [["stairs", [[100, 100, 100, 1600]], [1, 1]]])",
       "任务'q'的成员'_TARGETINFOLIST'有误: 目标'stairs': [100,100,100,1600]超出900x1600的屏幕"},
      {dungeon + R"("_TARGETINFOLIST": [["chest", null, [[0, 0, 901, 100]]]])",
       "任务'q'的成员'_TARGETINFOLIST'有误: 目标'chest': [0,0,901,100]超出900x1600的屏幕"},
      {dungeon + R"("_TARGETINFOLIST": [["chest", null, [[-1, 0, 100, 100]]]])",
       "任务'q'的成员'_TARGETINFOLIST'有误: 目标'chest': [-1,0,100,100]超出900x1600的屏幕"},
      {dungeon + R"("_TARGETINFOLIST": [["../../x"]])",
       "任务'q'的成员'_TARGETINFOLIST'有误: 目标'../../x': 模板名\"../../x\"指向resources/images之外"},
      {R"("questName": "Q", "_EOT": [["press", "a", [[1, 1600]], 1]])",
       "任务'q'的成员'_EOT'有误: [1,1600]超出900x1600的屏幕"},
      {R"("questName": "Q", "_EOT": [["press", "a", [], 1e300]])",
       "任务'q'的成员'_EOT'有误: 需要0到3600之间的秒数, 得到: 1e+300"},
      {R"("questName": "Q", "_DUNGWAITTIMEOUT": -1)",
       "任务'q'的成员'_DUNGWAITTIMEOUT'有误: 需要0到3600之间的秒数, 得到: -1"},
      {R"("questName": "Q", "_EOT": [["press", "/etc/passwd", [], 1]])",
       "任务'q'的成员'_EOT'有误: 模板名\"/etc/passwd\"指向resources/images之外"},
      {R"("questName": "Q", "_EOT": [["press", ["a", "..\\b"], [], 1]])",
       "任务'q'的成员'_EOT'有误: 模板名\"..\\b\"指向resources/images之外"},
      {R"("questName": "Q", "_EOT": [["press", "a", "C:evil", 1]])",
       "任务'q'的成员'_EOT'有误: 模板名\"C:evil\"指向resources/images之外"},
      {R"("questName": "Q", "_preEOTcheck": "a/../../b")",
       "任务'q'的成员'_preEOTcheck'有误: 模板名\"a/../../b\"指向resources/images之外"},
      {R"("questName": "Q", "_SPECIALDIALOGOPTION": ["ok", "../ok"])",
       "任务'q'的成员'_SPECIALDIALOGOPTION'有误: 模板名\"../ok\"指向resources/images之外"},
      {R"("questName": "Q", "_SPECIALFORCESTOPINGSYMBOL": ["x//y"])",
       "任务'q'的成员'_SPECIALFORCESTOPINGSYMBOL'有误: 模板名\"x//y\"指向resources/images之外"},
      {R"("questName": "Q", "_SPELLSEQUENCE": {"../f": ["FIRE"]})",
       "任务'q'的成员'_SPELLSEQUENCE'有误: 模板名\"../f\"指向resources/images之外"},
      {R"("questName": "Q", "extraConfig": {"_SYSTEMAUTOCOMBAT": true, "_EMUPATH": "/bin/sh"})",
       "任务'q'的成员'extraConfig'有误: 任务不能设置'_EMUPATH'"},
      {R"("questName": "Q", "extraConfig": {"_ADBPORT": 1})",
       "任务'q'的成员'extraConfig'有误: 任务不能设置'_ADBPORT'"},
      {R"("questName": "Q", "extraConfig": {"LAST_VERSION": "0"})",
       "任务'q'的成员'extraConfig'有误: 任务不能设置'LAST_VERSION'"},
      {R"("questName": "Q", "extraConfig": {"LATEST_VERSION": "9"})",
       "任务'q'的成员'extraConfig'有误: 任务不能设置'LATEST_VERSION'"},
      {R"("questName": "Q", "extraConfig": {"_RESTINTERVEL": 18446744073709551615})",
       "任务'q'的成员'extraConfig'有误: FarmConfig字段'_RESTINTERVEL'需要整数, 得到: 18446744073709551615"},
  };
  for (const auto& c : cases) {
    // The rows of this table lack the braces around the entry, so they are added here.
    Catalogue catalogue(R"({"q": {)" + c.entry + "}}");
    FarmConfig setting;
    setting.options.farmtarget = "q";
    EXPECT_EQ(ErrorOf([&] { LoadQuest(setting); }), c.error) << c.entry;
    EXPECT_EQ(setting.options.emupath, "") << c.entry;
    // One row turns _SYSTEMAUTOCOMBAT on ahead of the refused _EMUPATH. It must still be off
    // afterwards, so extraConfig has to be checked as a whole before a value is applied.
    EXPECT_FALSE(setting.options.systemautocombat) << c.entry;
  }
}

TEST(LoadQuest, CatalogueShellCommandsAreOnlyTheProgramsOwnInputForms) {
  // Starts with the quote that closes the command in the message, as the command itself is put in
  // front of it below.
  const std::string refused =
      "\": 只能是input tap X Y, input swipe X1 Y1 X2 Y2或input keyevent N, 坐标在900x1600的屏幕内";
  const struct {
    // The whole text has to match one of the forms. A command added at the end, a fifth number or
    // a doubled space is refused, and so is x = 900 or y = 1600, one past the last pixel. Of the
    // named keys the table allows KEYCODE_BACK and refuses KEYCODE_HOME.
    const char* command;
    bool allowed;
  } cases[] = {
      {"input swipe 450 150 500 150", true},
      {"input tap 899 1599", true},
      {"input keyevent 4", true},
      {"input keyevent KEYCODE_BACK", true},
      {"input swipe 450 150 500 150; reboot", false},
      {"input swipe 450 150 500 150 && rm -rf /sdcard", false},
      {"input swipe 450 150 500 $(id)", false},
      {"input swipe 450 150 500", false},
      {"input swipe 450 150 500 150 300", false},
      {"input swipe  450 150 500 150", false},
      {"input swipe 450 150 500 1600", false},
      {"input tap 900 10", false},
      {"input tap -1 10", false},
      {"input text hello", false},
      {"input keyevent KEYCODE_HOME", false},
  };
  for (const auto& c : cases) {
    // The command stands as the fallback of a press row. It is pasted into the JSON unescaped, so
    // a new row must not contain quotes or backslashes.
    Catalogue catalogue(std::string(R"({"q": {"questName": "Q", "_EOT": [["press", "a", ")") + c.command +
                        R"(", 1]]}})");
    FarmConfig setting;
    setting.options.farmtarget = "q";
    const std::string error = ErrorOf([&] { LoadQuest(setting); });
    if (c.allowed)
      EXPECT_EQ(error, "") << c.command;
    else
      EXPECT_EQ(error, std::string("任务'q'的成员'_EOT'有误: 不允许的设备命令\"") + c.command + refused);
  }
}

// The run says what is wrong with the file, not that it lacks the quest.
TEST(LoadQuest, AMissingOrEmptyCatalogueIsNamedAsSuch) {
  TempFolder folder;
  const fs::path old = ResourceBase();
  SetResourceBase(folder.path());
  // The messages contain the full path, so the expected texts are built at run time from this
  // temporary folder.
  const std::string file = (folder / "resources/quest/quest.json").string();
  FarmConfig setting;
  setting.options.farmtarget = "mossyCellar";
  EXPECT_EQ(ErrorOf([&] { LoadQuest(setting); }), "任务目录" + file + "不存在, 请重新安装程序");

  fs::create_directories(folder / "resources/quest");
  // The position in the last row is one past the end: the text has seven characters, so it ends
  // unexpectedly at column 8.
  const struct {
    const char* text;
    std::string error;
  } cases[] = {
      {"", "无法解析 " + file + ": 内容为空"},
      {"{}", "任务目录" + file + "中没有任何任务"},
      {"[]", "任务目录" + file + "不是JSON对象"},
      {"{\"a\": [", "无法解析 " + file + ": 内容在第1行第8列意外结束"},
  };
  for (const auto& c : cases) {
    // Overwrites the text of the previous row; the base stays on this folder until the loop is
    // done.
    WriteFileText(folder / "resources/quest/quest.json", c.text);
    EXPECT_EQ(ErrorOf([&] { LoadQuest(setting); }), c.error) << c.text;
  }
  SetResourceBase(old);
}

TEST(FarmQuestFields, AnUnknownNameIsAnAttributeError) {
  FarmQuest quest;
  EXPECT_TRUE(HasQuestField("_preEOTcheck"));
  // Field names are compared with their case, so the mixed spelling of _preEOTcheck is the one
  // that counts.
  EXPECT_FALSE(HasQuestField("_PREEOTCHECK"));
  try {
    // Setting an unknown field throws, whereas LoadQuest merely logs an unknown member of an
    // entry. FAIL reports the case where nothing is thrown.
    SetQuestField(quest, "_MAXRETRYLIMIT", 3);
    FAIL();
  } catch (const AttributeError& e) {
    EXPECT_STREQ(e.what(), "FarmQuest对象没有属性'_MAXRETRYLIMIT'");
  }
  // A fraction of a second is kept; 4.5 has an exact binary form, so comparing with EXPECT_EQ is
  // sound.
  SetQuestField(quest, "_DUNGWAITTIMEOUT", 4.5);
  EXPECT_EQ(quest.dungwaittimeout, 4.5);
}
