#include "common/settings_file.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/load_json.h"
#include "common/log_capture.h"
#include "tests/unit/common/file_text.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(SettingsFile, SavesTheExactFormatAndReadsItBack) {
  const std::string golden = ReadFileText(fs::path(COMMON_FIXTURES) / "config_golden.json");
  const Json config = Json::parse(golden);
  TempFolder folder;
  LogCapture capture;

  ASSERT_TRUE(SaveConfigToFile(config, folder / "config.json"));

  EXPECT_EQ(ReadFileText(folder / "config.json"), golden);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"配置已保存。"});
  EXPECT_EQ(LoadConfigFromFile(folder / "config.json"), config);
  EXPECT_FALSE(fs::exists(folder / "config.json.tmp"));
}

TEST(SettingsFile, WritesToConfigJsonInTheWorkingFolderByDefault) {
  TempFolder folder;
  WorkingFolder cwd(folder.path());
  ASSERT_TRUE(SaveConfigToFile(Json{{"_ADBPORT", 5555}}));
  EXPECT_EQ(ReadFileText(folder / "config.json"), "{\n    \"_ADBPORT\": 5555\n}");
  EXPECT_EQ(LoadConfigFromFile()["_ADBPORT"], 5555);
}

TEST(SettingsFile, AFailedSaveLeavesThePreviousFileWhole) {
  TempFolder folder;
  const fs::path file = folder / "config.json";
  WriteFileText(file, "{\"_KARMAADJUST\": \"+2\"}");
  LogCapture capture;

  // The new content cannot be written beside the old file.
  fs::create_directory(folder / "config.json.tmp");
  EXPECT_FALSE(SaveConfigToFile(Json{{"_KARMAADJUST", "+3"}}, file));
  fs::remove(folder / "config.json.tmp");
  // A text that is not UTF-8 cannot be written at all.
  EXPECT_FALSE(SaveConfigToFile(Json{{"_EMUPATH", "\xff\xfe"}}, file));

  EXPECT_EQ(ReadFileText(file), "{\"_KARMAADJUST\": \"+2\"}");
  const auto messages = capture.Messages();
  ASSERT_EQ(messages.size(), 2u);
  for (const std::string& m : messages) EXPECT_EQ(m.rfind("保存配置时发生错误: ", 0), 0u) << m;
}

TEST(SetOneVarInConfig, CreatesAMissingFileWithThatOneKey) {
  TempFolder folder;
  SetOneVarInConfig("_KARMAADJUST", "+1", folder / "config.json");
  EXPECT_EQ(ReadFileText(folder / "config.json"), "{\n    \"_KARMAADJUST\": \"+1\"\n}");
}

TEST(SetOneVarInConfig, KeepsEveryOtherMemberInItsOrder) {
  TempFolder folder;
  WriteFileText(folder / "config.json",
                R"({"zeta": 1, "_KARMAADJUST": "+0", "alpha": ["x"], "_ADBPORT": "5555"})");
  SetOneVarInConfig("_KARMAADJUST", "-1", folder / "config.json");
  SetOneVarInConfig("new_member", true, folder / "config.json");
  EXPECT_EQ(LoadConfigFromFile(folder / "config.json").dump(),
            R"({"zeta":1,"_KARMAADJUST":"-1","alpha":["x"],"_ADBPORT":"5555","new_member":true})");
}

TEST(SetOneVarInConfig, TwoThreadsWritingAtOnceLoseNoUpdate) {
  TempFolder folder;
  const fs::path file = folder / "config.json";
  constexpr int kWrites = 25;
  auto writer = [&](const std::string& key) {
    for (int i = 1; i <= kWrites; ++i) SetOneVarInConfig(key, i, file);
  };
  std::thread panel(writer, "panel_key");
  std::thread worker(writer, "worker_key");
  panel.join();
  worker.join();
  const Json config = LoadConfigFromFile(file);
  EXPECT_EQ(config["panel_key"], kWrites);
  EXPECT_EQ(config["worker_key"], kWrites);
}

TEST(SetOneVarInConfig, LeavesAFileThatIsNotAnObjectAlone) {
  TempFolder folder;
  WriteFileText(folder / "config.json", "[1, 2]");
  LogCapture capture;
  SetOneVarInConfig("_KARMAADJUST", "+1", folder / "config.json");
  EXPECT_EQ(ReadFileText(folder / "config.json"), "[1, 2]");
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Records()[0].level, LogLevel::Error);
}

TEST(LoadJson, GivesAnEmptyMapAndSaysWhyWhenItCannotRead) {
  TempFolder folder;
  WriteFileText(folder / "broken.json", "{\"a\": ");
  WriteFileText(folder / "latin1.json", "{\"a\": \"caf\xe9\"}");
  fs::create_directory(folder / "folder.json");
  const std::string broken = (folder / "broken.json").string();
  const struct {
    std::string name;
    std::string message_start;  // empty: no message
  } cases[] = {{"missing.json", ""},
               {"broken.json", "错误: 无法解析 " + broken + "。将使用默认配置。"},
               {"latin1.json", "错误: 加载配置时发生错误: "},
               {"folder.json", "错误: 加载配置时发生错误: "}};
  for (const auto& c : cases) {
    LogCapture capture;
    EXPECT_EQ(LoadJson(folder / c.name), Json::object()) << c.name;
    const auto messages = capture.Messages();
    if (c.message_start.empty()) {
      EXPECT_TRUE(messages.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0].rfind(c.message_start, 0), 0u) << messages[0];
    EXPECT_TRUE(messages[0].ends_with("。将使用默认配置。")) << messages[0];
    EXPECT_EQ(capture.Records()[0].level, LogLevel::Error);
  }
}

TEST(LoadJson, GivesANonObjectTopLevelUnchanged) {
  TempFolder folder;
  WriteFileText(folder / "list.json", "[1, \"二\"]");
  EXPECT_EQ(LoadJson(folder / "list.json"), Json::parse("[1, \"二\"]"));
}
