// The user's files go to the folder set at start-up, and messages name them
// as the user knows them there.
#include "common/user_files_folder.h"

#include <gtest/gtest.h>

#include "common/log_files.h"
#include "common/settings_file.h"
#include "common/utf8_path.h"
#include "tests/kit/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_files_in.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace fs = std::filesystem;

TEST(UserFilesFolder, IsTheCurrentDirectoryUnlessSet) {
  EXPECT_EQ(UserFilesFolder(), fs::path());
  EXPECT_EQ(UserFilePath("logs"), fs::path("logs"));
}

TEST(UserFilesFolder, NamesFilesUnderItRelativeToIt) {
  const struct {
    const char* folder;
    const char* file;
    const char* name;
  } cases[] = {
      {"", "logs/20240101_120000.png", "logs/20240101_120000.png"},
      {"/srv/farm", "/srv/farm/config.json", "config.json"},
      {"/srv/farm", "/srv/farm/logs/log_240101-120000.txt", "logs/log_240101-120000.txt"},
      {"/srv/farm", "/srv/other/config.json", "/srv/other/config.json"},
      {"/srv/farm", "/srv/farmer/config.json", "/srv/farmer/config.json"},
      {"/srv/farm", "elsewhere/其他.json", "elsewhere/其他.json"},
  };
  for (const auto& c : cases) {
    // Made before the lookup and anew for each row, because UserFileName takes no folder argument
    // and works from the one in force.
    const UserFilesIn user_files(c.folder);
    EXPECT_EQ(UserFileName(Utf8Path(c.file)), c.name) << c.folder << " " << c.file;
  }
}

TEST(UserFilesFolder, SettingsAndLogsGoThereAndAreNamedAsThere) {
  TempFolder folder;
  // The folder has to be in force before anything is saved, since SaveConfigToFile and
  // LoadConfigFromFile take no path.
  const UserFilesIn user_files(folder.path());
  LogCapture log;

  ASSERT_TRUE(SaveConfigToFile(nlohmann::ordered_json{{"_ADBPORT", 5555}}));
  // The exact text pins an indent of four spaces and no newline after the closing brace.
  EXPECT_EQ(ReadFileText(folder / "config.json"), "{\n    \"_ADBPORT\": 5555\n}");
  EXPECT_EQ(LoadConfigFromFile()["_ADBPORT"], 5555);

  // The text stops after the colon, so it is not valid JSON and there is something to set aside.
  WriteFileText(folder / "config.json", "{\"_ADBPORT\": ");
  ASSERT_TRUE(KeepUnreadableConfig());
  EXPECT_TRUE(fs::exists(folder / "config.json.bad"));
  EXPECT_EQ(log.Messages().back(), "无法读取的config.json已另存为config.json.bad, 原来的设置可从中找回。");

  SweepLogFolder();
  EXPECT_TRUE(fs::is_directory(folder / "logs"));
}
