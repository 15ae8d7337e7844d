// Recovery ends only what is ours: processes are told apart by the full path
// of their executables, by the rule of either system.
#include "device/emulator_processes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/unit/device/device_fixtures.h"
#include "tests/unit/device/own_process.h"

using namespace tarnell::device;
using namespace tarnell::tests;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Each row holds one pair of paths and the verdict expected under either rule. Windows ignores
// case and treats both slashes alike; Posix keeps case and sees a backslash as an ordinary
// character, so the second row matches under Windows alone. A "." step drops out under both rules.
// Two empty paths do not match, so an unset path selects no process.
TEST(ExecutablePath, EachSystemsRule) {
  const struct {
    const char* a;
    const char* b;
    bool windows, posix;
  } cases[] = {
      {"C:\\Program Files\\BlueStacks_nxt\\HD-Player.exe", "c:/program files/bluestacks_nxt/hd-player.exe",
       true, false},
      {"C:\\Emu\\.\\HD-Player.exe", "C:\\Emu\\\\HD-Player.exe", true, false},
      {"/opt/emu/MuMuPlayer.exe", "/opt/emu/./MuMuPlayer.exe", true, true},
      {"/opt/emu/MuMuPlayer.exe", "/opt/Emu/MuMuPlayer.exe", true, false},
      {"/opt/emu/MuMuPlayer.exe", "/opt/emu2/MuMuPlayer.exe", false, false},
      {"/opt/emu/MuMuPlayer.exe", "/opt/emu/MuMuPlayer.exe.old", false, false},
      {"", "", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SamePath(c.a, c.b, PathRule::Windows), c.windows) << c.a << " / " << c.b;
    EXPECT_EQ(SamePath(c.a, c.b, PathRule::Posix), c.posix) << c.a << " / " << c.b;
  }
  // Being inside is decided by whole folder names, not by leading text: "MuMu2" begins with "MuMu"
  // but is a different folder.
  EXPECT_TRUE(PathInside("D:\\Games\\MuMu\\sys\\x.exe", "d:/games/mumu", PathRule::Windows));
  EXPECT_FALSE(PathInside("D:\\Games\\MuMu2\\sys\\x.exe", "D:\\Games\\MuMu", PathRule::Windows));
  EXPECT_FALSE(PathInside("/opt/MuMu/x", "/opt/mumu", PathRule::Posix));
}

TEST(EmulatorProcesses, OnlyTheProcessesAtOurPathsAndOurInstallsHeadless) {
  const std::vector<ProcessInfo> processes = FixtureProcesses();
  // The query differs from the other spelling in case and slashes, yet finds both instances
  // running from that file. ElementsAre also fixes the order of the ids.
  EXPECT_THAT(ProcessesAt(processes, "c:/program files/bluestacks_nxt/hd-player.exe", PathRule::Windows),
              ElementsAre(1208, 1214));
  EXPECT_THAT(ProcessesAt(processes, "C:\\Program Files\\BlueStacks_nxt\\HD-Adb.exe", PathRule::Windows),
              ElementsAre(1320));
  EXPECT_THAT(ProcessesAt(processes, "C:\\Tools\\adb.exe", PathRule::Windows), IsEmpty());
  const std::string mumu = "D:\\Games\\MuMuPlayer-12.0\\shell\\MuMuPlayer.exe";
  EXPECT_THAT(ProcessesAt(processes, mumu, PathRule::Windows), ElementsAre(2210));
  // The headless process is looked up from the player's path, though the plain path lookup above
  // returns 2210 without 2290. An install of the other emulator gets an empty list here, so ending
  // one emulator's headless process leaves the other's alone.
  EXPECT_THAT(HeadlessProcessesOf(processes, mumu, PathRule::Windows), ElementsAre(2290));
  EXPECT_THAT(
      HeadlessProcessesOf(processes, "C:\\Program Files\\BlueStacks_nxt\\HD-Player.exe", PathRule::Windows),
      IsEmpty());
}

class OwnFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("tarnell-processes-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A copy of sleep at `path`, started under that path.
  std::unique_ptr<OwnProcess> SleeperAt(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // A copy, not a link, gives the process an executable path of its own. copy_file throws if the
    // target exists, so each call needs a fresh path.
    fs::copy_file("/bin/sleep", path);
    // The 30 s outlast the checks, and bound the sleeper's life should the destructor not run.
    return std::make_unique<OwnProcess>(std::vector<std::string>{path.string(), "30"});
  }

  fs::path folder_;
};

// Polls for up to 100 x 20 ms, about 2 s, because a kill takes effect a little later. It works for
// children of this test alone, and success reaps the child, so a second call for the same pid
// would return false.
bool Ended(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(OwnFolder, KillEmulatorAtEndsOnlyTheEmulatorOfThatPath) {
  const fs::path ours = folder_ / "one" / "MuMuPlayer.exe", theirs = folder_ / "two" / "MuMuPlayer.exe";
  const auto our_emulator = SleeperAt(ours);
  const auto their_emulator = SleeperAt(theirs);
  // The path among a program's arguments does not make it the emulator.
  const OwnProcess mention({"/bin/sh", "-c", "read line", "sh", ours.string()});
  const auto table = MakeSystemProcessTable();

  // The system table holds unrelated processes too, so the list is narrowed to the two test paths.
  // Had the shell's argument been taken for its program, its pid would show up here as a third
  // entry.
  std::vector<std::int64_t> listed;
  for (const ProcessInfo& p : table->List())
    if (p.path == ours.string() || p.path == theirs.string()) listed.push_back(p.pid);
  EXPECT_THAT(listed, ::testing::UnorderedElementsAre(our_emulator->pid(), their_emulator->pid()));
  EXPECT_TRUE(RunsAt(*table, ours.string()));

  EXPECT_EQ(KillEmulatorAt(*table, ours.string()), 1);
  EXPECT_TRUE(Ended(our_emulator->pid()));
  // With WNOHANG, waitpid returns 0 for a child that is still running and its pid once it has
  // ended, so 0 means it survived.
  EXPECT_EQ(waitpid(their_emulator->pid(), nullptr, WNOHANG), 0);
  EXPECT_EQ(waitpid(mention.pid(), nullptr, WNOHANG), 0);
  EXPECT_TRUE(RunsAt(*table, theirs.string()));
}

TEST_F(OwnFolder, APathToAnyOtherProgramIsNeverEndedAsTheEmulator) {
  const fs::path other = folder_ / "tools" / "editor.exe";
  const auto program = SleeperAt(other);
  const auto table = MakeSystemProcessTable();
  // A process does run at exactly this path, yet the count is 0: KillEmulatorAt needs more than a
  // matching path before it ends anything.
  EXPECT_EQ(KillEmulatorAt(*table, other.string()), 0);
  EXPECT_EQ(waitpid(program->pid(), nullptr, WNOHANG), 0);
}

TEST_F(OwnFolder, AnExecutableReachedThroughALinkIsTheSameOne) {
  // The emulator folders hold a link to the system's adb, whose server runs under the real path.
  const fs::path real = folder_ / "platform-tools" / "adb";
  const auto server = SleeperAt(real);
  fs::create_directories(folder_ / "emu");
  fs::create_symlink(real, folder_ / "emu" / "adb.exe");
  const auto table = MakeSystemProcessTable();
  // The link and its target differ in folder and in file name, so comparing the text could not
  // match them; the link has to be resolved.
  EXPECT_EQ(KillProcessesAt(*table, (folder_ / "emu" / "adb.exe").string()), 1);
  EXPECT_TRUE(Ended(server->pid()));
}

TEST(ProcFolder, TheFirstCommandWordWhenItIsAFullPathElseTheExeLink) {
  // The explicit length is needed because a plain conversion would stop at the first NUL. The 30
  // bytes are the path (23), a NUL and "--port" (6).
  EXPECT_EQ(ProgramOfCmdline(std::string("/opt/emu/MuMuPlayer.exe\0--port\0005555\0", 30)),
            "/opt/emu/MuMuPlayer.exe");
  EXPECT_EQ(ProgramOfCmdline(""), "");
  // Started under a bare name, as the adb server restarts itself.
  const OwnProcess bare({"/bin/bash", "-c", "exec -a sleeper /bin/sleep 30"});
  // Gives bash time to replace itself with sleep. The pid stays the same, but until then its exe
  // link names bash.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<ProcessInfo> processes = ListProcFolder("/proc");
  const auto it = std::find_if(processes.begin(), processes.end(),
                               [&](const ProcessInfo& p) { return p.pid == bare.pid(); });
  ASSERT_NE(it, processes.end());
  // The exe link gives the resolved path, and /bin may itself be a link, so the two are compared
  // as files rather than as text.
  EXPECT_TRUE(SameExecutable(it->path, "/bin/sleep")) << it->path;
}

}  // namespace
