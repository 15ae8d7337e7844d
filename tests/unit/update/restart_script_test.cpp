#include "update/restart_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/unit/update/update_test_support.h"
#include "update/auto_updater.h"

using namespace tarnell::common;
using namespace tarnell::update;
using namespace tarnell::tests;

namespace {

TEST(RestartScriptTest, WindowsScriptMatchesByteForByte) {
  const std::string text = WindowsRestartScript("__update_temp__\\unpacked", "tarnell.exe");
  EXPECT_EQ(text, ReadFile(FixturePath("restart_windows.bat")));
}

TEST(RestartScriptTest, UnixScriptMatchesByteForByte) {
  EXPECT_EQ(UnixRestartScript("__update_temp__/unpacked", "tarnell"),
            ReadFile(FixturePath("restart_unix.sh")));
}

TEST(RestartScriptTest, TextsKeepTheirLineCountsAndEndings) {
  const std::string windows = WindowsRestartScript("F", "P");
  const std::string unix_text = UnixRestartScript("F", "P");
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n'), 15);
  EXPECT_EQ(windows.find("\n"), windows.find("\r\n") + 1);
  EXPECT_TRUE(windows.ends_with("\r\n    "));
  EXPECT_EQ(std::count(unix_text.begin(), unix_text.end(), '\n'), 18);
  EXPECT_EQ(unix_text.find('\r'), std::string::npos);
  EXPECT_TRUE(unix_text.ends_with("\"$0\"\n    "));
}

TEST(RestartScriptTest, SegmentsAndFolderFollowTheSystem) {
  EXPECT_EQ(LastPathSegment("https://host/a/b/release-1.7.14.zip"), "release-1.7.14.zip");
  EXPECT_EQ(LastPathSegment("tarnell"), "tarnell");
  EXPECT_EQ(LastPathSegment("https://host/dir/"), "");
#ifdef _WIN32
  EXPECT_EQ(LastPathSegment("C:\\Games\\tarnell.exe"), "tarnell.exe");
  EXPECT_EQ(UnpackFolderForScript(), "__update_temp__\\unpacked");
#else
  EXPECT_EQ(LastPathSegment("dir\\tarnell"), "dir\\tarnell");
  EXPECT_EQ(UnpackFolderForScript(), "__update_temp__/unpacked");
#endif
}

TEST(RestartScriptTest, WrittenScriptIsTheSystemsOwnAndRunnable) {
  TempFolder folder;
  UpdaterOptions options;
  options.work_dir = folder.path();
#ifdef _WIN32
  options.program_file_name = "tarnell.exe";
#else
  options.program_file_name = "tarnell";
#endif
  const AutoUpdater updater(std::make_shared<MessageQueue>(), "owner", "repo", "1.7.13", options);
  const std::string command = updater._create_restart_script(UnpackFolderForScript());
#ifdef _WIN32
  EXPECT_EQ(command, "_update_restart.bat");
  EXPECT_EQ(ReadFile(folder.path() / "_update_restart.bat"),
            *ToSystemCodePage(ReadFile(FixturePath("restart_windows.bat"))));
#else
  EXPECT_EQ(command, "nohup ./_update_restart.sh &");
  const std::filesystem::path script = folder.path() / "_update_restart.sh";
  EXPECT_EQ(ReadFile(script), ReadFile(FixturePath("restart_unix.sh")));
  const auto perms = std::filesystem::status(script).permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
#endif
}

TEST(RestartScriptTest, ProgramNameComesFromTheCommandLineByDefault) {
  TempFolder folder;
  UpdaterOptions options;
  options.work_dir = folder.path();
  const AutoUpdater updater(std::make_shared<MessageQueue>(), "owner", "repo", "1.7.13", options);
  updater._create_restart_script(UnpackFolderForScript());
#ifdef _WIN32
  const std::string script = ReadFile(folder.path() / "_update_restart.bat");
#else
  const std::string script = ReadFile(folder.path() / "_update_restart.sh");
#endif
  EXPECT_NE(script.find("tarnell_update_tests"), std::string::npos) << script;
}

}  // namespace
