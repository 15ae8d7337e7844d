// The restart script as the program writes it, run for real by /bin/sh in a
// program folder of the test's own: its output goes to a pipe whose reader is
// gone, as the program's streams are once the program has ended.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/unit/update/update_test_support.h"
#include "update/auto_updater.h"
#include "update/restart_script.h"

extern char** environ;

using namespace tarnell::common;
using namespace tarnell::update;
using namespace tarnell::tests;

namespace {

namespace fs = std::filesystem;

// A "program" that only notes which version was started, atomically.
std::string Program(const std::string& version) {
  return "#!/bin/sh\necho " + version + " > started.tmp && mv started.tmp started.txt\n";
}

// Runs `/bin/sh script` in `folder` with standard output and error on a pipe
// that nobody reads any more, and SIGPIPE at its default; the exit status.
int RunWithClosedStreams(const fs::path& folder, const std::string& script) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  close(pipe_ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // The shell must start in the program folder, as the program starts it.
  const std::string command = "cd '" + folder.string() + "' && exec /bin/sh ./" + script;
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipe_ends[1]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The restarted program runs in the background after the script has ended.
bool AwaitFile(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class RestartScriptRun : public testing::Test {
 protected:
  // The program folder of an installed 1.7.13 and the unpacked 1.7.14 beside
  // it: the release changes the program and a file in resources/, and adds one.
  void SetUp() override {
    WriteFile(Folder("tarnell"), Program("1.7.13"));
    WriteFile(Folder("resources/quest/quest.json"), "old quests");
    WriteFile(Folder("resources/images/kept.png"), "kept image");
    WriteFile(Unpacked("tarnell"), Program("1.7.14"));
    WriteFile(Unpacked("resources/quest/quest.json"), "new quests");
    WriteFile(Unpacked("resources/images/added.png"), "added image");
  }

  fs::path Folder(const std::string& name) const { return folder_.path() / name; }
  fs::path Unpacked(const std::string& name) const { return Folder("__update_temp__/unpacked/" + name); }

  // Writes the script as the updater does and runs it as the program would.
  void RunScript(const std::string& program = "tarnell") {
    UpdaterOptions options;
    options.work_dir = folder_.path();
    options.program_file_name = program;
    const AutoUpdater updater(std::make_shared<MessageQueue>(), "owner", "repo", "1.7.13", options);
    ASSERT_EQ(updater._create_restart_script(UnpackFolderForScript()), kUnixRestartCommand);
    const int status = RunWithClosedStreams(folder_.path(), kUnixRestartScript);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_FALSE(fs::exists(Folder(kUnixRestartScript)));
    ASSERT_TRUE(AwaitFile(Folder("started.txt"))) << "the program was not started again";
  }

  TempFolder folder_;
};

TEST_F(RestartScriptRun, InstallsEveryFileOverExistingFoldersAndStartsTheNewProgram) {
  RunScript();

  EXPECT_EQ(ReadFile(Folder("tarnell")), Program("1.7.14"));
  EXPECT_EQ(ReadFile(Folder("resources/quest/quest.json")), "new quests");
  EXPECT_EQ(ReadFile(Folder("resources/images/added.png")), "added image");
  EXPECT_EQ(ReadFile(Folder("resources/images/kept.png")), "kept image");
  EXPECT_EQ(ReadFile(Folder("started.txt")), "1.7.14\n");
  EXPECT_FALSE(fs::exists(Folder("__update_temp__")));
}

TEST_F(RestartScriptRun, AFailedCopyKeepsTheTemporaryFolderAndSaysSoInTheLog) {
  // A folder where the release has a file: no copy can replace it.
  fs::remove(Folder("resources/quest/quest.json"));
  fs::create_directories(Folder("resources/quest/quest.json"));

  RunScript();

  EXPECT_EQ(ReadFile(Unpacked("resources/quest/quest.json")), "new quests");
  EXPECT_EQ(ReadFile(Unpacked("tarnell")), Program("1.7.14"));
  const std::string log = ReadFile(Folder(kUnixRestartLog));
  EXPECT_NE(log.find(kCopyFailedText), std::string::npos) << log;
  EXPECT_NE(log.find("quest.json"), std::string::npos) << log;
}

// A name is one word to the shell whatever it holds; the user's files and the
// running script stay as they are, though the unpacked release holds them.
TEST_F(RestartScriptRun, OddProgramNamesAndTheUsersFilesSurviveTheInstall) {
  for (const std::string program : {"tarnell (1)", "tarnell $(touch X)", "-tarnell's"}) {
    SCOPED_TRACE(program);
    fs::remove(Folder("started.txt"));
    WriteFile(Folder(program), Program("1.7.13"));
    WriteFile(Unpacked(program), Program("1.7.14"));
    WriteFile(Folder("config.json"), "the user's settings");
    WriteFile(Folder("logs/log_1.txt"), "the user's log");
    WriteFile(Unpacked("config.json"), "{}");
    WriteFile(Unpacked("history.sqlite"), "rows");
    WriteFile(Unpacked("logs/log_1.txt"), "replaced");
    WriteFile(Unpacked(kUnixRestartScript), "#!/bin/sh\necho replaced > replaced.txt\n");

    RunScript(program);

    EXPECT_EQ(ReadFile(Folder("started.txt")), "1.7.14\n");
    EXPECT_EQ(ReadFile(Folder(program)), Program("1.7.14"));
    EXPECT_FALSE(fs::exists(Folder("X")));
    EXPECT_EQ(ReadFile(Folder("config.json")), "the user's settings");
    EXPECT_EQ(ReadFile(Folder("logs/log_1.txt")), "the user's log");
    EXPECT_FALSE(fs::exists(Folder("history.sqlite")));
    EXPECT_FALSE(fs::exists(Folder("replaced.txt")));
    // The copy went through: the temporary folder is gone.
    EXPECT_FALSE(fs::exists(Folder("__update_temp__")));
    const std::string log = ReadFile(Folder(kUnixRestartLog));
    EXPECT_NE(log.find("跳过用户的文件: config.json"), std::string::npos) << log;
    EXPECT_NE(log.find("跳过用户的文件: _update_restart.sh"), std::string::npos) << log;
  }
}

}  // namespace

#endif
