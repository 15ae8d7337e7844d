/*
 * Calls AutoUpdater::_extract_archive directly on archives built with MakeZip, with no updater
 * object, server or queue. Results are read back from a temporary folder, and LogCapture shows
 * which entries were left out. Two kinds of outcome are kept apart: a single unwanted entry is
 * skipped with a log line while the rest is unpacked, whereas a wrong format, a damaged or absent
 * archive or too large a total throws.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/kit/log_capture.h"
#include "tests/unit/update/update_test_support.h"
#include "update/auto_updater.h"

using namespace tarnell::common;
using namespace tarnell::update;
using namespace tarnell::tests;

namespace {

namespace fs = std::filesystem;

// Every regular file below `root`, as relative generic paths.
std::set<std::string> FilesBelow(const fs::path& root) {
  // A set makes comparisons independent of the order in which the file system lists entries.
  // Folders are not counted, so an empty one goes unnoticed, and the iterator throws if `root`
  // does not exist.
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // generic_string writes forward slashes on every platform, so the expected names can be
    // spelled one way.
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).generic_string());
  }
  return files;
}

TEST(ExtractArchiveTest, ZipInAnyCaseIsUnpackedWithFoldersAndReplacesFiles) {
  TempFolder folder;
  const fs::path target = folder.path() / "unpacked";
  WriteFile(target / "tarnell", "old program");
  // Extraction replaces files of the same name but does not empty the target. Clearing old files
  // is left to the caller, as DownloadTest checks for download().
  WriteFile(target / "kept.txt", "left by an earlier attempt");
  const std::string zip = MakeZip({{"tarnell", "new program"},
                                   {"resources/", ""},
                                   {"resources/quest/quest.json", "{}"},
                                   {"说明.txt", "中文"}});
  // The second round unpacks over the results of the first, so existing folders and files must not
  // make it fail.
  for (const std::string name : {"release.ZIP", "release.Zip"}) {
    WriteFile(folder.path() / name, zip);
    AutoUpdater::_extract_archive(folder.path() / name, target);
    EXPECT_EQ(ReadFile(target / "tarnell"), "new program");
    EXPECT_EQ(ReadFile(target / "resources/quest/quest.json"), "{}");
    // The u8 literal makes the path from UTF-8. A plain narrow string would be read in the local
    // code page on Windows.
    EXPECT_EQ(ReadFile(target / fs::path(u8"说明.txt")), "中文");
    EXPECT_EQ(ReadFile(target / "kept.txt"), "left by an earlier attempt");
  }
}

TEST(ExtractArchiveTest, EntriesThatPointOutsideStayInsideTheTargetOrAreSkipped) {
  TempFolder folder;
  // Two levels deep on purpose: "../../escaped.txt" followed literally would land in the temporary
  // folder itself, where the listing below would find it.
  const fs::path target = folder.path() / "deep" / "unpacked";
  // Parts that are "..", "." or empty are dropped, not resolved, and a backslash separates like a
  // slash: "a/../../b/./up.txt" becomes "a/b/up.txt". An entry with a colon in any part is skipped
  // whole, as is one with nothing left, such as "..".
  WriteFile(folder.path() / "evil.zip", MakeZip({{"../../escaped.txt", "1"},
                                                 {"/etc/absolute.txt", "2"},
                                                 {"C:\\Windows\\drive.txt", "3"},
                                                 {"a/../../b/./up.txt", "4"},
                                                 {"..\\..\\back.txt", "5"},
                                                 {"//twice/slashed.txt", "6"},
                                                 {"..", "7"},
                                                 {"x/C:y", "8"},
                                                 {"C:..\\x", "9"}}));

  const LogCapture log;
  AutoUpdater::_extract_archive(folder.path() / "evil.zip", target);

  EXPECT_EQ(FilesBelow(folder.path()),
            (std::set<std::string>{"evil.zip", "deep/unpacked/escaped.txt", "deep/unpacked/etc/absolute.txt",
                                   "deep/unpacked/a/b/up.txt", "deep/unpacked/back.txt",
                                   "deep/unpacked/twice/slashed.txt"}));
  EXPECT_EQ(ReadFile(target / "a/b/up.txt"), "4");
  // Only skipped entries are logged, under the names they have in the archive and in its order.
  // Entries that were merely brought inside the target leave no line.
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{"跳过压缩包中不安全的条目: C:\\Windows\\drive.txt",
                                      "跳过压缩包中不安全的条目: ..", "跳过压缩包中不安全的条目: x/C:y",
                                      "跳过压缩包中不安全的条目: C:..\\x"}));
}

TEST(ExtractArchiveTest, OtherFormatsAreRefusedWithTheirExtension) {
  TempFolder folder;
  // The content is a valid zip in every case, so the refusal can only come from the file name.
  // Only the last extension counts: "release.tar.gz" is reported as ".gz", and a name without one
  // leaves the message's end empty.
  const std::string zip = MakeZip({{"tarnell", "x"}});
  struct Case {
    std::string name;
    std::string error;
  };
  for (const Case& c :
       {Case{"release.7z", "不支持的压缩格式: .7z"}, Case{"release.tar.gz", "不支持的压缩格式: .gz"},
        Case{"release", "不支持的压缩格式: "}, Case{"release.zip.part", "不支持的压缩格式: .part"}}) {
    WriteFile(folder.path() / c.name, zip);
    try {
      AutoUpdater::_extract_archive(folder.path() / c.name, folder.path() / "unpacked");
      // Reached only if no exception was thrown, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << c.name << " was unpacked";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  EXPECT_FALSE(fs::exists(folder.path() / "unpacked" / "tarnell"));
}

TEST(ExtractArchiveTest, DamagedZipIsAFailure) {
  TempFolder folder;
  const std::string zip = MakeZip({{"tarnell", std::string(5000, 'x')}});
  // A zip keeps its directory of entries at the end, so losing the last 30 bytes breaks it even
  // though the packed data comes first.
  WriteFile(folder.path() / "cut.zip", zip.substr(0, zip.size() - 30));
  WriteFile(folder.path() / "text.zip", "not a zip archive");
  // "missing.zip" is never written: an absent archive has to fail with the same exception type as
  // a damaged one.
  for (const std::string name : {"cut.zip", "text.zip", "missing.zip"}) {
    EXPECT_THROW(AutoUpdater::_extract_archive(folder.path() / name, folder.path() / "unpacked"),
                 std::runtime_error)
        << name;
  }
}

// Settings, history, logs and dumps stay the user's, and the update's own
// files stay the running update's, whatever a release holds.
TEST(ExtractArchiveTest, TheUsersFilesAndTheUpdatesOwnAreRefusedWithALine) {
  TempFolder folder;
  const fs::path target = folder.path() / "unpacked";
  // Matching ignores case and comes after the path is tidied, so "CONFIG.JSON", "./history.sqlite"
  // and "Logs\dump_1\shot.png" are all caught. It looks at the top level only, which is why
  // "resources/config.json" is unpacked. Both restart scripts are refused, whatever the platform.
  WriteFile(folder.path() / "release.zip", MakeZip({{"tarnell", "new program"},
                                                    {"config.json", "{}"},
                                                    {"CONFIG.JSON", "{}"},
                                                    {"./history.sqlite", "rows"},
                                                    {"history.sqlite-wal", "wal"},
                                                    {"logs/", ""},
                                                    {"logs/log_1.txt", "log"},
                                                    {"Logs\\dump_1\\shot.png", "png"},
                                                    {"dumps/x.txt", "dump"},
                                                    {"_update_restart.sh", "echo replaced"},
                                                    {"_update_restart.bat", "echo replaced"},
                                                    {"__update_temp__/unpacked/x", "x"},
                                                    {"resources/config.json", "kept: not the user's"}}));
  const LogCapture log;
  AutoUpdater::_extract_archive(folder.path() / "release.zip", target);

  EXPECT_EQ(FilesBelow(target), (std::set<std::string>{"tarnell", "resources/config.json"}));
  // The folder entry "logs/" gets a line of its own, besides the line for the file inside it.
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{
                "跳过压缩包中的用户文件: config.json", "跳过压缩包中的用户文件: CONFIG.JSON",
                "跳过压缩包中的用户文件: ./history.sqlite", "跳过压缩包中的用户文件: history.sqlite-wal",
                "跳过压缩包中的用户文件: logs/", "跳过压缩包中的用户文件: logs/log_1.txt",
                "跳过压缩包中的用户文件: Logs\\dump_1\\shot.png", "跳过压缩包中的用户文件: dumps/x.txt",
                "跳过压缩包中的用户文件: _update_restart.sh", "跳过压缩包中的用户文件: _update_restart.bat",
                "跳过压缩包中的用户文件: __update_temp__/unpacked/x"}));
}

TEST(ExtractArchiveTest, AnArchiveThatWouldUnpackBeyondTheLimitWritesNothing) {
  TempFolder folder;
  const fs::path target = folder.path() / "unpacked";
  // The entries unpack to 5 + 3000 + 3000 = 6005 bytes. With a limit of 5000 the first two would
  // fit and only the third goes over.
  WriteFile(
      folder.path() / "bomb.zip",
      MakeZip({{"a.txt", "first"}, {"b.bin", std::string(3000, '\0')}, {"c.bin", std::string(3000, '\0')}}));
  EXPECT_THROW(AutoUpdater::_extract_archive(folder.path() / "bomb.zip", target, 5000), std::runtime_error);
  // The first entry is within the limit by itself, so its absence shows that the total is judged
  // before anything is written.
  EXPECT_FALSE(fs::exists(target / "a.txt"));
  // A total equal to the limit is still accepted; only more than that is refused.
  AutoUpdater::_extract_archive(folder.path() / "bomb.zip", target, 6005);
  EXPECT_EQ(FilesBelow(target), (std::set<std::string>{"a.txt", "b.bin", "c.bin"}));
}

}  // namespace
