/*
 * Saves, changes and reloads the JSON settings file in temporary folders, comparing the file's
 * bytes, the names in the folder and the log messages. The rule running through the save tests is
 * that a failed save leaves the old content and no stray file behind. FileSizeLimit forces such a
 * failure by lowering a limit of the whole process, so it is held in a narrow scope. The last
 * tests cover the loader, which treats a missing file as an empty object but reports an unreadable
 * one.
 */
#include "common/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "common/load_json.h"
#include "tests/kit/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
// Directory iteration has no fixed order, so the names are sorted before they are compared. The
// tests use the list to prove that no temporary file is left over.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// While alive, a write past `bytes` fails with EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  // The default action of SIGXFSZ ends the process, so the signal has to be ignored before the
  // limit is lowered; write then returns an error instead.
  explicit FileSizeLimit(rlim_t bytes) : old_signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limit = old_limit_;
    // Changes the soft limit and keeps the hard one, because a process without privileges may
    // raise the soft limit again but not the hard one.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Lifts the limit first, so the signal's old handling is not back while the small limit still
    // applies.
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_signal_);
  }
  // A copy would restore the limit and the signal a second time, possibly after another instance
  // has changed them.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_limit_{};
  void (*old_signal_)(int);
};
}  // namespace

TEST(SettingsFile, SavesTheExactFormatAndReadsItBack) {
  const std::string golden = ReadFileText(fs::path(COMMON_FIXTURES) / "config_golden.json");
  // Parsing the fixture and saving it again must give the same bytes, which works because the
  // ordered type keeps members in file order.
  const Json config = Json::parse(golden);
  TempFolder folder;
  LogCapture capture;

  ASSERT_TRUE(SaveConfigToFile(config, folder / "config.json"));

  EXPECT_EQ(ReadFileText(folder / "config.json"), golden);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"配置已保存。"});
  EXPECT_EQ(LoadConfigFromFile(folder / "config.json"), config);
  // A save may write beside the target first, but nothing except the target may remain.
  EXPECT_EQ(FileNames(folder.path()), std::vector<std::string>{"config.json"});
}

TEST(SettingsFile, WritesToConfigJsonInTheWorkingFolderByDefault) {
  TempFolder folder;
  WorkingFolder cwd(folder.path());
  ASSERT_TRUE(SaveConfigToFile(Json{{"_ADBPORT", 5555}}));
  // The format is an indent of four spaces and no line break at the end.
  EXPECT_EQ(ReadFileText(folder / "config.json"), "{\n    \"_ADBPORT\": 5555\n}");
  EXPECT_EQ(LoadConfigFromFile()["_ADBPORT"], 5555);
}

TEST(SettingsFile, AFailedSaveLeavesThePreviousFileWhole) {
  TempFolder folder;
  const fs::path file = folder / "config.json";
  WriteFileText(file, "{\"_KARMAADJUST\": \"+2\"}");
  LogCapture capture;

  {
    // The new content cannot be written out in full beside the old file.
    FileSizeLimit limit(64);
    // The 200 characters of the path alone exceed the 64 bytes allowed, so the write must fail
    // part way. The limit ends with this block and does not touch the save after it.
    EXPECT_FALSE(SaveConfigToFile(Json{{"_KARMAADJUST", "+3"}, {"_EMUPATH", std::string(200, 'x')}}, file));
  }
  // A text that is not UTF-8 cannot be written at all.
  EXPECT_FALSE(SaveConfigToFile(Json{{"_EMUPATH", "\xff\xfe"}}, file));

  EXPECT_EQ(ReadFileText(file), "{\"_KARMAADJUST\": \"+2\"}");
  EXPECT_EQ(FileNames(folder.path()), std::vector<std::string>{"config.json"});
  const auto messages = capture.Messages();
  // One message for each of the two failed saves, and none that claims success.
  ASSERT_EQ(messages.size(), 2u);
  for (const std::string& m : messages) EXPECT_EQ(m.rfind("保存配置时发生错误: ", 0), 0u) << m;
}

TEST(SettingsFile, AnotherProgramsSaveInTheSameFolderIsLeftAlone) {
  TempFolder folder;
  // What a second program has written so far of its own save.
  WriteFileText(folder / "config.json.tmp", "{\"_KARMAADJUST\": ");
  // Repeated saves would disturb the other program's file if the temporary name were simply the
  // target's plus .tmp. The last value saved is 2.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(SaveConfigToFile(Json{{"_RESTINTERVEL", i}}, folder / "config.json"));
  EXPECT_EQ(ReadFileText(folder / "config.json.tmp"), "{\"_KARMAADJUST\": ");
  EXPECT_EQ(FileNames(folder.path()), (std::vector<std::string>{"config.json", "config.json.tmp"}));
  EXPECT_EQ(LoadConfigFromFile(folder / "config.json")["_RESTINTERVEL"], 2);
}

// A new file renamed over a read-only one would replace it, permissions and all.
TEST(SettingsFile, AReadOnlyFileIsNeverReplaced) {
  TempFolder folder;
  const fs::path file = folder / "config.json";
  const std::string text = "{\"_KARMAADJUST\": \"+2\"}";
  // Run after each of the three operations, with the step's name in the failure text. It checks
  // content, permissions and folder listing, since a replaced file could have the same text but
  // new permissions.
  const auto check_untouched = [&](const std::string& step) {
    EXPECT_EQ(ReadFileText(file), text) << step;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none) << step;
    EXPECT_EQ(FileNames(folder.path()), std::vector<std::string>{"config.json"}) << step;
  };
  WriteFileText(file, text);
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  LogCapture capture;

  // Three ways to change the file are tried in turn: a full save, a single key and moving it
  // aside. The first two give the same message; the last has its own wording, as there were no
  // changes to save.
  EXPECT_FALSE(SaveConfigToFile(Json{{"_KARMAADJUST", "+3"}}, file));
  check_untouched("save");
  SetOneVarInConfig("_KARMAADJUST", "+1", file);
  check_untouched("one key");
  EXPECT_FALSE(KeepUnreadableConfig(file));
  check_untouched("kept aside");

  const std::string said =
      "保存配置时发生错误: " + file.string() + "是只读文件, 更改未保存。要保存设置, 请去掉该文件的只读属性。";
  EXPECT_EQ(capture.Messages(),
            (std::vector<std::string>{
                said, said, "保存配置时发生错误: " + file.string() + "是只读文件, 保持原样, 设置未保存。"}));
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
  // A key that exists is replaced in its place, and a new one goes to the end.
  SetOneVarInConfig("new_member", true, folder / "config.json");
  EXPECT_EQ(LoadConfigFromFile(folder / "config.json").dump(),
            R"({"zeta":1,"_KARMAADJUST":"-1","alpha":["x"],"_ADBPORT":"5555","new_member":true})");
}

TEST(SetOneVarInConfig, TwoThreadsWritingAtOnceLoseNoUpdate) {
  TempFolder folder;
  const fs::path file = folder / "config.json";
  constexpr int kWrites = 25;
  auto writer = [&](const std::string& key) {
    // Each call reads the file, changes one key and writes everything back. If two calls
    // overlapped, one could write back an old value of the other's key, and losing the last such
    // write would leave 24 instead of 25.
    for (int i = 1; i <= kWrites; ++i) SetOneVarInConfig(key, i, file);
  };
  std::thread panel(writer, "panel_key");
  std::thread worker(writer, "worker_key");
  // Both threads have to be finished before the file is read and before the locals they refer to
  // go away.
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
  // A list has no place for a key, so the file is kept and an error is logged rather than the list
  // being replaced by an object.
  EXPECT_EQ(ReadFileText(folder / "config.json"), "[1, 2]");
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Records()[0].level, LogLevel::Error);
}

TEST(SetOneVarInConfig, LeavesAFileItCannotReadAsItIsAndSaysWhatToDo) {
  // One text breaks the JSON grammar and the other the encoding: the byte e9 opens a three-byte
  // UTF-8 sequence, but a quote follows it.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {{"cut off", "{\"_RESTINTERVEL\": 3, \"_KARMAADJUST\": "},
               {"not UTF-8", "{\"_EMUPATH\": \"caf\xe9\"}"}};
  for (const auto& c : cases) {
    TempFolder folder;
    const fs::path file = folder / "config.json";
    WriteFileText(file, c.text);
    // Made anew for each case, so the count of two below does not include records of the case
    // before.
    LogCapture capture;
    SetOneVarInConfig("_KARMAADJUST", "+1", file);
    EXPECT_EQ(ReadFileText(file), c.text) << c.name;
    EXPECT_EQ(FileNames(folder.path()), std::vector<std::string>{"config.json"}) << c.name;
    const std::vector<LogRecord> records = capture.Records();
    ASSERT_EQ(records.size(), 2u) << c.name;  // the reader's, then why nothing was written
    EXPECT_EQ(records[1].level, LogLevel::Error);
    EXPECT_EQ(records[1].message, "保存配置时发生错误: " + file.string() +
                                      "无法读取, _KARMAADJUST未保存, 文件保持原样。请修正或删除该文件。");
  }
}

TEST(KeepUnreadableConfig, MovesTheFileToTheFirstFreeNameBesideIt) {
  // The numbering starts without a digit and goes on with 2: with .bad and .bad2 taken, the file
  // becomes .bad3.
  const struct {
    std::vector<std::string> earlier;
    std::string kept;
  } cases[] = {{{}, "config.json.bad"},
               {{"config.json.bad"}, "config.json.bad2"},
               {{"config.json.bad", "config.json.bad2"}, "config.json.bad3"}};
  for (const auto& c : cases) {
    TempFolder folder;
    WriteFileText(folder / "config.json", "{\"_RESTINTERVEL\": ");
    for (const std::string& name : c.earlier) WriteFileText(folder / name, "earlier copy");
    LogCapture capture;
    ASSERT_TRUE(KeepUnreadableConfig(folder / "config.json")) << c.kept;
    EXPECT_FALSE(fs::exists(folder / "config.json"));
    EXPECT_EQ(ReadFileText(folder / c.kept), "{\"_RESTINTERVEL\": ");
    // A plain rename replaces an existing target on POSIX, so a free name has to be found first or
    // an earlier copy would be lost.
    for (const std::string& name : c.earlier) EXPECT_EQ(ReadFileText(folder / name), "earlier copy") << name;
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"无法读取的" + (folder / "config.json").string() + "已另存为" +
                                       (folder / c.kept).string() + ", 原来的设置可从中找回。"});
  }
}

TEST(KeepUnreadableConfig, SaysSoWhenTheFileCannotBeMoved) {
  TempFolder folder;
  LogCapture capture;
  // The file does not exist, which is a simple way to make the move fail.
  EXPECT_FALSE(KeepUnreadableConfig(folder / "config.json"));
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].level, LogLevel::Error);
  // Only the end is compared; the text before it depends on the path and the cause.
  EXPECT_TRUE(capture.Messages()[0].ends_with("为保留其内容, 设置未保存; 请修正或删除该文件。"));
}

TEST(LoadJson, TryLoadJsonTellsAnUnreadableFileFromAMissingOne) {
  TempFolder folder;
  WriteFileText(folder / "broken.json", "{\"a\": ");
  WriteFileText(folder / "empty_object.json", "{}");
  LogCapture capture;
  EXPECT_EQ(TryLoadJson(folder / "missing.json"), Json::object());
  EXPECT_EQ(TryLoadJson(folder / "empty_object.json"), Json::object());
  // nullopt means there is a file but it cannot be read. A caller about to write needs that
  // difference, since an empty object would lead it to overwrite the user's content.
  EXPECT_EQ(TryLoadJson(folder / "broken.json"), std::nullopt);
  EXPECT_EQ(capture.Messages().size(), 1u);
}

TEST(LoadJson, GivesAnEmptyMapAndSaysWhyWhenItCannotRead) {
  TempFolder folder;
  WriteFileText(folder / "broken.json", "{\"a\": ");
  WriteFileText(folder / "latin1.json", "{\"a\": \"caf\xe9\"}");
  fs::create_directory(folder / "folder.json");
  // Whether the file is there cannot even be told.
  fs::create_symlink("loop_b.json", folder / "loop_a.json");
  // The two links point at each other, so resolving either one fails with an error. That must be
  // reported and not taken for a missing file.
  fs::create_symlink("loop_a.json", folder / "loop_b.json");
  const auto named = [&folder](const std::string& name) { return (folder / name).string(); };
  const struct {
    std::string name;
    std::string message_start;  // empty: no message
  } cases[] = {{"missing.json", ""},
               {"broken.json", "错误: 无法解析 " + named("broken.json") + ": 内容在第1行第7列意外结束。"},
               {"latin1.json", "错误: 加载配置时发生错误: 无法读取 " + named("latin1.json") + ": "},
               {"folder.json", "错误: 加载配置时发生错误: 无法读取 " + named("folder.json") + ": "},
               {"loop_a.json", "错误: 加载配置时发生错误: 无法读取 " + named("loop_a.json") + ": "}};
  for (const auto& c : cases) {
    // One capture per case keeps the message counts apart.
    LogCapture capture;
    EXPECT_EQ(LoadJson(folder / c.name), Json::object()) << c.name;
    const auto messages = capture.Messages();
    // The missing file is the silent case: it gives the empty object like the others, but logs
    // nothing.
    if (c.message_start.empty()) {
      EXPECT_TRUE(messages.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(messages.size(), 1u) << c.name;
    // The start and the end are fixed, while the cause between them may come from the system or
    // the JSON library and is left open.
    EXPECT_EQ(messages[0].rfind(c.message_start, 0), 0u) << messages[0];
    EXPECT_TRUE(messages[0].ends_with("。将使用默认配置。")) << messages[0];
    EXPECT_EQ(capture.Records()[0].level, LogLevel::Error);
  }
}

TEST(LoadJson, GivesANonObjectTopLevelUnchanged) {
  TempFolder folder;
  WriteFileText(folder / "list.json", "[1, \"二\"]");
  // The loader does not insist on an object, so a caller that needs one has to check the type
  // itself.
  EXPECT_EQ(LoadJson(folder / "list.json"), Json::parse("[1, \"二\"]"));
}
