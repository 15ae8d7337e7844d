#include "update/restart_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/unit/update/update_test_support.h"
#include "update/auto_updater.h"
#include "update/shell_quote.h"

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
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n'), 17);
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\r'), 17);
  EXPECT_TRUE(windows.ends_with("\r\n    "));
  EXPECT_EQ(std::count(unix_text.begin(), unix_text.end(), '\n'), 28);
  EXPECT_EQ(unix_text.find('\r'), std::string::npos);
  EXPECT_TRUE(unix_text.ends_with("\"$0\"\n    "));
}

// The Windows script cannot run here; its lines are checked for what they do:
// the tree copied with its subfolders over existing files without a question,
// the script's output in the log, and the cleanup only after a copy that
// succeeded (the errorlevel read right after xcopy, before "start" resets it).
TEST(RestartScriptTest, WindowsScriptCopiesTheTreeLogsAndCleansUpOnlyAfterSuccess) {
  const std::string text = WindowsRestartScript("__update_temp__\\unpacked", "tarnell.exe");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find("\r\n", start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  const auto line_with = [&lines](const std::string& part) {
    return std::find_if(lines.begin(), lines.end(),
                        [&part](const std::string& line) { return line.find(part) != std::string::npos; });
  };
  const auto copy = line_with("xcopy ");
  ASSERT_NE(copy, lines.end());
  for (const char* option : {" /E ", " /Y ", " /I "})
    EXPECT_NE(copy->find(option), std::string::npos) << option;
  EXPECT_TRUE(copy->starts_with(
      "xcopy /E /Y /Q /I /EXCLUDE:__update_temp__\\copy_exclude.txt \"__update_temp__\\unpacked\\*\" \".\""));
  EXPECT_TRUE(copy->ends_with(" >>\"logs\\update_restart.log\" 2>&1")) << *copy;
  EXPECT_LT(line_with("mkdir \"logs\""), copy);
  EXPECT_EQ(*(copy + 1), "set \"copied=%ERRORLEVEL%\"");

  const auto cleanup = line_with("rmdir ");
  ASSERT_NE(cleanup, lines.end());
  EXPECT_GT(cleanup, line_with("start \"\" \"tarnell.exe\""));
  EXPECT_TRUE(cleanup->starts_with("if \"%copied%\"==\"0\" (rmdir /S /Q \"__update_temp__\" "));
  EXPECT_NE(cleanup->find(std::string("else (echo %date% %time% ") + kCopyFailedText +
                          ">>\"logs\\update_restart.log\")"),
            std::string::npos)
      << *cleanup;
  // Parentheses would end the else branch early.
  EXPECT_EQ(std::string(kCopyFailedText).find_first_of("()&|<>^%\""), std::string::npos);
}

// A backslash separates path steps only on Windows; elsewhere it is an ordinary character of the
// name, so "dir\\tarnell" stays whole. A trailing slash leaves an empty segment.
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
  // Sends the script into the temporary folder, away from the folder the tests run in.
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
  // The file on disk is in the system's code page, so the fixture is converted the same way before
  // comparing.
  EXPECT_EQ(ReadFile(folder.path() / "_update_restart.bat"),
            *ToSystemCodePage(ReadFile(FixturePath("restart_windows.bat"))));
#else
  EXPECT_EQ(command, "nohup ./_update_restart.sh &");
  const std::filesystem::path script = folder.path() / "_update_restart.sh";
  EXPECT_EQ(ReadFile(script), ReadFile(FixturePath("restart_unix.sh")));
  const auto perms = std::filesystem::status(script).permissions();
  // The command starts the script by its path and not through sh, so without the execute bit it
  // could not run.
  EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
#endif
}

// With program_file_name left unset, the script must name the running program, which here is the
// test executable. Renaming that test target breaks this case.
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

TEST(RestartScriptTest, NamesAreQuotedForTheirShell) {
  const struct {
    std::string text;
    std::string posix;
    std::optional<std::string> batch;
  } cases[] = {
      {"tarnell", "'tarnell'", "\"tarnell\""},
      {"tarnell (1)", "'tarnell (1)'", "\"tarnell (1)\""},
      {"tarnell $(touch X)", "'tarnell $(touch X)'", "\"tarnell $(touch X)\""},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"a&b^c!d", "'a&b^c!d'", "\"a&b^c!d\""},
      {"100%.exe", "'100%.exe'", std::nullopt},
      {"say \"hi\".exe", "'say \"hi\".exe'", std::nullopt},
      {"two\nlines", "'two\nlines'", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteForPosixShell(c.text), c.posix) << c.text;
    EXPECT_EQ(QuoteForBatch(c.text), c.batch) << c.text;
  }
}

TEST(RestartScriptTest, TheWindowsScriptRefusesAProgramNameItCannotQuote) {
  try {
    WindowsRestartScript("__update_temp__\\unpacked", "tarnell%PATH%.exe");
    ADD_FAILURE() << "written";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("tarnell%PATH%.exe"), std::string::npos) << e.what();
  }
  EXPECT_NE(WindowsRestartScript("F", "tarnell (1).exe").find("start \"\" \"tarnell (1).exe\""),
            std::string::npos);
}

// xcopy leaves out every file whose path holds one of the lines.
TEST(RestartScriptTest, TheWindowsCopyLeavesOutTheUsersFiles) {
  EXPECT_EQ(WindowsCopyExclusions("__update_temp__\\unpacked"),
            "\\__update_temp__\\unpacked\\config.json\r\n"
            "\\__update_temp__\\unpacked\\history.sqlite\r\n"
            "\\__update_temp__\\unpacked\\logs\r\n"
            "\\__update_temp__\\unpacked\\dumps\r\n"
            "\\__update_temp__\\unpacked\\_update_restart.sh\r\n"
            "\\__update_temp__\\unpacked\\_update_restart.bat\r\n"
            "\\__update_temp__\\unpacked\\__update_temp__\r\n");
}

}  // namespace
