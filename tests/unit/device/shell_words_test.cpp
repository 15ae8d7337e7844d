// Command texts for both platforms, and that settings text stays inert in them.
#include "device/shell_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "common/log_capture.h"
#include "device/emulator_control.h"
#include "tests/unit/device/pause_log.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::tests;

namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

TEST(ShellWords, PosixQuotingEscapesEverythingShExpands) {
  EXPECT_EQ(QuotePosix("/opt/emu/HD-Adb.exe"), "\"/opt/emu/HD-Adb.exe\"");
  // Within double quotes sh still acts on the double quote, the dollar sign, the backtick and the
  // backslash, so each of the four gets a backslash in front.
  EXPECT_EQ(QuotePosix("a\"b$c`d\\e"), "\"a\\\"b\\$c\\`d\\\\e\"");
}

TEST(ShellWords, WindowsQuotingRefusesWhatCmdWouldExpand) {
  EXPECT_EQ(QuoteWindows("C:\\Program Files\\Emu\\HD-Adb.exe"), "\"C:\\Program Files\\Emu\\HD-Adb.exe\"");
  // A double quote would end the quoted text early, and cmd expands %NAME% even between quotes.
  // Such text gives nullopt, so a caller has to handle the refusal instead of receiving an altered
  // path.
  for (const char* bad : {"C:\\a\" & calc & \"", "C:\\%COMSPEC%\\adb.exe", "C:\\a\nb"})
    EXPECT_EQ(QuoteWindows(bad), std::nullopt) << bad;
}

TEST(ShellWords, PortTextTable) {
  using J = nlohmann::ordered_json;
  // Integers and digit strings are both accepted, and leading zeros drop, so "05555" gives 5555.
  // The range is 1 to 65535. A sign, trailing text, a boolean and the floating 5555.0 are all
  // refused, which leaves nothing but digits in the result.
  const std::pair<J, std::optional<std::string>> cases[] = {
      {J(5555), "5555"},          {J("16384"), "16384"},
      {J("05555"), "5555"},       {J(1), "1"},
      {J(65535), "65535"},        {J(65536), std::nullopt},
      {J(0), std::nullopt},       {J("5555;id"), std::nullopt},
      {J("+5555"), std::nullopt}, {J(true), std::nullopt},
      {J(5555.0), std::nullopt}};
  for (const auto& [port, text] : cases) EXPECT_EQ(AdbPortText(port), text) << port.dump();
}

TEST(ShellWords, KillAndShellCommandTextsOfBothSystems) {
  const auto steps = WindowsKillSteps("MuMuPlayer.exe");
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->size(), 3u);
  EXPECT_EQ((*steps)[0].command, "taskkill /f /im \"MuMuPlayer.exe\"");
  EXPECT_EQ((*steps)[0].wait_after, 1);
  EXPECT_EQ((*steps)[1].command, "taskkill /f /im MuMuVMMHeadless.exe");
  EXPECT_EQ((*steps)[1].wait_after, 1);
  EXPECT_EQ((*steps)[2].command, "taskkill /f /im adb.exe");
  EXPECT_EQ((*steps)[2].wait_after, 0);
  // One name that cannot be quoted refuses the whole list, including the steps that do not use it.
  EXPECT_EQ(WindowsKillSteps("a%b%.exe"), std::nullopt);

  const auto posix = PosixKillSteps("HD-Player.exe", "");
  ASSERT_EQ(posix.size(), 2u);
  // There are two layers of escaping here. The pattern stands in double quotes, where sh turns \\.
  // into \. and \$ into $, so pkill receives the plain pattern that ProgramNamePattern gives.
  EXPECT_EQ(posix[0].command, R"x(pkill -f "^([^ ]*/)?HD-Player\\.exe( |\$)")x");
  EXPECT_EQ(posix[0].wait_after, 0);
  EXPECT_EQ(posix[1].command, R"x(pkill -f "^([^ ]*/)?MuMuVMMHeadless\\.exe( |\$)")x");
  // Either argument may be empty and then adds no step. With no name the path step comes last;
  // with no path, as above, the name step comes first.
  const auto no_name = PosixKillSteps("", "/opt/emu (x86)/adb.exe");
  ASSERT_EQ(no_name.size(), 2u);
  EXPECT_EQ(no_name.back().command, R"x(pkill -f "^/opt/emu \\(x86\\)/adb\\.exe( |\$)")x");

  const ShellInvocation cmd = WindowsShellInvocation("\"C:\\Emu\\HD-Adb.exe\" devices");
  EXPECT_EQ(cmd.program, "cmd.exe");
  EXPECT_TRUE(cmd.arguments.empty());
  // With /s, cmd strips the first and the last quote after /c and keeps the rest. The outer pair
  // is there to be stripped, so the quotes around the program path survive.
  EXPECT_EQ(cmd.native_arguments, "/d /s /c \"\"C:\\Emu\\HD-Adb.exe\" devices\"");
  const ShellInvocation sh = PosixShellInvocation("\"/x/adb\" devices");
  EXPECT_EQ(sh.program, "/bin/sh");
  EXPECT_THAT(sh.arguments, ElementsAre("-c", "\"/x/adb\" devices"));
}

TEST(KillPatterns, EveryCharacterOfTheNameStandsForItself) {
  // The pattern has three parts: the start of the line with an optional folder free of spaces, the
  // escaped name, and then a space or the end of the line.
  EXPECT_EQ(ProgramNamePattern("MuMuPlayer.exe"), R"(^([^ ]*/)?MuMuPlayer\.exe( |$))");
  EXPECT_EQ(ProgramNamePattern(R"(a.b*c+d?e(f)g[h]i{j}k|l^m$n\o)"),
            R"(^([^ ]*/)?a\.b\*c\+d\?e\(f\)g\[h\]i\{j\}k\|l\^m\$n\\o( |$))");
  EXPECT_EQ(ProgramPathPattern("/opt/emu (x86)/adb.exe"), R"(^/opt/emu \(x86\)/adb\.exe( |$))");
}

struct CommandLineCase {
  const char* command_line;
  bool matched;
};

// Matched as pkill matches: a POSIX extended expression searched in the command line.
void ExpectMatches(const std::string& pattern, std::initializer_list<CommandLineCase> cases) {
  const std::regex expression(pattern, std::regex::extended);
  for (const CommandLineCase& c : cases)
    EXPECT_EQ(std::regex_search(c.command_line, expression), c.matched)
        << pattern << " on " << c.command_line;
}

TEST(KillPatterns, MatchOnlyCommandsOfThatProgram) {
  // The escaped dot rules out MuMuPlayerXexe, and the required space or end rules out ".exe.old"
  // and "/helper". Since the folder part cannot hold a space, a name that is merely an argument is
  // not matched either, not even in the shell that runs pkill with this very pattern.
  ExpectMatches(ProgramNamePattern("MuMuPlayer.exe"),
                {{"MuMuPlayer.exe", true},
                 {"/opt/emu/MuMuPlayer.exe", true},
                 {"/opt/emu/MuMuPlayer.exe -v 2", true},
                 {"MuMuPlayerXexe", false},
                 {"/opt/emu/MuMuPlayerXexe -v 2", false},
                 {"/opt/emu/MuMuPlayer.exe.old", false},
                 {"/opt/MuMuPlayer.exe/helper", false},
                 {"vim MuMuPlayer.exe", false},
                 {"tarnell-sim --emulator /opt/emu/MuMuPlayer.exe", false},
                 {R"x(/bin/sh -c pkill -f "^([^ ]*/)?MuMuPlayer\.exe( |$)")x", false}});
  // The whole path must begin the command line, with no optional folder before it. That is why a
  // bare adb.exe and /other/opt/emu (x86)/adb.exe both fail, while the space and the parentheses
  // count as plain characters.
  ExpectMatches(ProgramPathPattern("/opt/emu (x86)/adb.exe"),
                {{"/opt/emu (x86)/adb.exe", true},
                 {"/opt/emu (x86)/adb.exe fork-server server", true},
                 {"/opt/emu x86/adb.exe", false},
                 {"/opt/emu (x86)/adbXexe", false},
                 {"/other/opt/emu (x86)/adb.exe", false},
                 {"adb.exe", false},
                 {"less /opt/emu (x86)/adb.exe", false}});
}

class SystemShell : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("tarnell-shell-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(SystemShell, QuotedSettingsTextCannotRunACommand) {
  const fs::path marker = folder_ / "marker";
  // Three ways out of the quotes are tried: $(...), backticks, and a closing quote followed by a
  // semicolon. Any of them would create the marker file if sh acted on it.
  const std::string hostile =
      "x$(touch " + marker.string() + ")`touch " + marker.string() + "`\";touch " + marker.string() + ";\"";
  const CommandResult r = CMDLine("echo " + QuotePosix(hostile));
  EXPECT_EQ(r.returncode, 0);
  // The missing marker alone would also fit a command that never ran; getting the text back
  // unchanged shows that echo received it as one word.
  EXPECT_EQ(r.stdout_text, hostile + "\n");
  EXPECT_FALSE(fs::exists(marker));
}

// A process of this test's own, ended when the object goes. Its standard
// input is a pipe held open meanwhile, so a shell can wait on it.
class OwnProcess {
 public:
  // The first word must be a path, because posix_spawn does not search PATH.
  explicit OwnProcess(const std::vector<std::string>& words) {
    if (pipe(input_) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input_[0], 0);
    // The child gives up its copy of the write end, so it does not hold its own input open.
    posix_spawn_file_actions_addclose(&actions, input_[1]);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    // posix_spawn expects a null pointer after the last argument. The others point into `words`,
    // which outlives the call.
    argv.push_back(nullptr);
    // The result is the error number itself; errno is not used.
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input_[0]);
    if (failed) throw std::runtime_error("cannot start " + words[0]);
  }
  // A constructor that throws runs no destructor, so pid_ is a started child here and not 0, which
  // kill would take as the whole process group. The wait reaps the child so that no zombie
  // remains, and the write end closes last so that the child does not end early on end of input.
  ~OwnProcess() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(input_[1]);
  }
  // A copy would signal and reap the same pid a second time, and close the same descriptor twice.
  OwnProcess(const OwnProcess&) = delete;
  OwnProcess& operator=(const OwnProcess&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  int input_[2] = {-1, -1};
};

// The processes the kill step would end, asked of pgrep with the same pattern.
std::set<pid_t> WouldKill(const KillStep& step) {
  const std::string kill = "pkill ";
  EXPECT_EQ(step.command.rfind(kill, 0), 0u) << step.command;
  // Only the program name is exchanged: pkill -f "..." becomes pgrep -f "...". The quoting and
  // escapes therefore pass through the same shell as in the real step.
  const CommandResult found = CMDLine("pgrep " + step.command.substr(kill.size()));
  // pgrep exits with 1 when nothing matches, which is a valid answer here; higher codes are
  // errors, such as a malformed pattern.
  EXPECT_LE(found.returncode, 1) << step.command << ": " << found.stderr_text;
  std::set<pid_t> pids;
  std::istringstream lines(found.stdout_text);
  for (pid_t pid = 0; lines >> pid;) pids.insert(pid);
  return pids;
}

TEST_F(SystemShell, KillStepsFindOnlyTheProgramsTheyName) {
  // The emulator is matched by name, so its folder has no space (see ProgramNamePattern);
  // adb is matched by its whole path.
  const fs::path emulator_folder = folder_ / "emu", adb_folder = folder_ / "adb (x86)";
  fs::create_directories(emulator_folder);
  fs::create_directories(adb_folder);
  // A copy of /bin/sleep under the wanted name gives a live process whose command line begins with
  // that path. Its 30 seconds only have to outlast the pgrep calls.
  const auto sleeper = [&](const fs::path& path) {
    fs::copy_file("/bin/sleep", path);
    return std::make_unique<OwnProcess>(std::vector<std::string>{path.string(), "30"});
  };
  const std::string odd_name = "emu+(1)[2]{3}^$|?*.exe";
  const auto emulator = sleeper(emulator_folder / "MuMuPlayer.exe");
  const auto adb = sleeper(adb_folder / "adb.exe");
  const auto odd = sleeper(folder_ / odd_name);
  // The first three have an X in place of the dot before exe. The last is a shell that carries the
  // emulator's path as an argument only: "sh" becomes $0, the path becomes $1, and `read line`
  // waits on the pipe.
  const std::unique_ptr<OwnProcess> others[] = {
      sleeper(emulator_folder / "MuMuPlayerXexe"), sleeper(adb_folder / "adbXexe"),
      sleeper(folder_ / "emu+(1)[2]{3}^$|?*Xexe"),
      std::make_unique<OwnProcess>(std::vector<std::string>{"/bin/sh", "-c", "read line", "sh",
                                                            (emulator_folder / "MuMuPlayer.exe").string()})};

  const std::vector<KillStep> steps = PosixKillSteps("MuMuPlayer.exe", (adb_folder / "adb.exe").string());
  ASSERT_EQ(steps.size(), 3u);
  const std::set<pid_t> emulators = WouldKill(steps[0]), adbs = WouldKill(steps[2]),
                        odd_ones = WouldKill(PosixKillSteps(odd_name, "")[0]);
  // Membership is checked instead of equality, since the machine may be running other programs
  // that match.
  EXPECT_TRUE(emulators.contains(emulator->pid()));
  EXPECT_TRUE(adbs.contains(adb->pid()));
  EXPECT_TRUE(odd_ones.contains(odd->pid()));
  for (const auto& other : others) {
    for (const std::set<pid_t>* found : {&emulators, &adbs, &odd_ones})
      EXPECT_FALSE(found->contains(other->pid())) << other->pid();
  }
  EXPECT_FALSE(adbs.contains(emulator->pid()));
  EXPECT_FALSE(emulators.contains(adb->pid()));
}

TEST_F(SystemShell, CommandLineOutputIsDecodedLeniently) {
  LogCapture log;
  // Octal 377 and 300 are the bytes FF and C0, which never occur in valid UTF-8. Each comes back
  // as the replacement character U+FFFD, encoded EF BF BD, and exit code 3 is returned as a result
  // without an exception.
  const CommandResult r = CMDLine("printf 'ok \\377\\n'; printf 'bad \\300' >&2; exit 3");
  EXPECT_EQ(r.returncode, 3);
  EXPECT_EQ(r.stdout_text, "ok \xEF\xBF\xBD\n");
  EXPECT_EQ(r.stderr_text, "bad \xEF\xBF\xBD");
  EXPECT_EQ(log.Messages().front(), "cmd line: printf 'ok \\377\\n'; printf 'bad \\300' >&2; exit 3");
}

TEST_F(SystemShell, CommandPastItsLimitIsKilledAndTimesOut) {
  EXPECT_THROW(MakeSystemProcessRunner()->RunShell("sleep 5", std::chrono::milliseconds(200)),
               CommandTimeout);
}

TEST_F(SystemShell, EmulatorStartsDetachedInItsOwnFolder) {
  const fs::path emulator = folder_ / "HD-Player.exe";
  // The temporary stream closes at the end of the statement, because a file still open for writing
  // may not be executable. The script writes to a relative path, so where `started` appears shows
  // its working folder.
  std::ofstream(emulator) << "#!/bin/sh\npwd > started\n";
  fs::permissions(emulator, fs::perms::owner_all);
  FarmConfig setting;
  setting.emupath = emulator.string();
  auto clock = std::make_shared<PauseLog>();
  LogCapture log;
  StartEmulator(setting, {MakeSystemProcessRunner(), clock, {}});
  EXPECT_THAT(clock->sleeps, ElementsAre(15));
  EXPECT_THAT(log.Messages(), ElementsAre("启动模拟器: " + emulator.string(), "等待模拟器启动..."));
  // The script runs on its own after StartEmulator returns, so its file is polled for up to 100
  // times 20 ms, about two seconds.
  for (int i = 0; i < 100 && !fs::exists(folder_ / "started"); ++i) usleep(20000);
  std::ifstream started(folder_ / "started");
  std::string where;
  std::getline(started, where);
  EXPECT_EQ(fs::path(where), folder_);
}

TEST_F(SystemShell, EmulatorThatCannotStartIsReported) {
  const fs::path emulator = folder_ / "HD-Player.exe";
  std::ofstream(emulator) << "not executable";
  FarmConfig setting;
  setting.emupath = emulator.string();
  auto clock = std::make_shared<PauseLog>();
  LogCapture log;
  StartEmulator(setting, {MakeSystemProcessRunner(), clock, {}});
  // A failed launch skips the 15 second wait. Only the start of the second message is compared, as
  // the reason after it comes from the system.
  EXPECT_TRUE(clock->sleeps.empty());
  ASSERT_EQ(log.Messages().size(), 2u);
  EXPECT_EQ(log.Messages()[1].rfind("启动模拟器失败: ", 0), 0u);
}

}  // namespace
