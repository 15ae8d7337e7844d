// The real program asked to end while it farms: `tarnell --headless` against
// tarnell-sim through Debian's adb server gets SIGTERM or SIGINT mid-run,
// stops the run as the stop button does, writes its last log line and ends
// with status 0; a second signal ends it at once, and a SIGINT that its
// parent set to be ignored (as nohup does) still reaches it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/headless_farm_test.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

const std::string kStopping = "收到退出信号，正在停止任务并退出程序...";
const std::string kLastLine = "程序已退出。\n";

class StopEndToEnd : public HeadlessFarmTest {
 protected:
  // The simulated game with these further arguments.
  void MakeEmulator(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), {"--seed", "5", "--encounters", "0.01"});
    ASSERT_EQ(farm_->MakeEmulator(arguments), "");
  }

  // Waits until the run is in the dungeon, in the middle of its work.
  void AwaitMidRun() { ASSERT_NE(WaitForLog("当前状态: State.EoT", 90s), std::string::npos) << Log(); }

  // Sets `signal` to be ignored for the program's start only: a child keeps an
  // ignored disposition across exec.
  bool StartIgnoring(int signal) {
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(signal, &ignore, &old);
    const bool started = farm_->Start(farm_->Settings());
    sigaction(signal, &old, nullptr);
    return started;
  }
};

TEST_F(StopEndToEnd, SigtermMidRunStopsTheRunAndEndsWithStatusZeroAndTheLogComplete) {
  MakeEmulator();
  ASSERT_TRUE(farm_->Start(farm_->Settings()));
  AwaitMidRun();
  const std::size_t before = Log().size();
  ASSERT_TRUE(farm_->Signal(SIGTERM));
  const auto end = farm_->WaitForEnd(20s);
  ASSERT_TRUE(end) << "still running 20 s after the signal";
  EXPECT_FALSE(end->signalled) << "ended by signal " << end->code;
  EXPECT_EQ(end->code, 0);
  const std::string log = Log();
  const auto stopping = log.find(kStopping, before);
  ASSERT_NE(stopping, std::string::npos) << log.substr(before);
  EXPECT_TRUE(log.ends_with(kLastLine)) << log.substr(stopping);
  EXPECT_EQ(log.find("ERROR", stopping), std::string::npos) << log.substr(stopping);
}

TEST_F(StopEndToEnd, ASecondSignalEndsTheProgramAtOnce) {
  // A shell command that never answers holds the run for seconds: the first
  // signal's wait for it is still going when the second comes.
  MakeEmulator({"--faults", FaultScript("hang command 8\n")});
  ASSERT_TRUE(farm_->Start(farm_->Settings()));
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (farm_->SimulatedGameOutput().find("tarnell-sim: fault hang") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << farm_->SimulatedGameOutput();
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(farm_->Signal(SIGTERM));
  ASSERT_NE(WaitForLog(kStopping, 5s), std::string::npos) << Log();
  ASSERT_TRUE(farm_->Signal(SIGTERM));
  const auto end = farm_->WaitForEnd(2s);
  ASSERT_TRUE(end) << "still running after the second signal";
  EXPECT_FALSE(end->signalled);
  EXPECT_EQ(end->code, 130);
}

TEST_F(StopEndToEnd, AnInterruptIgnoredByTheParentStillEndsTheProgram) {
  MakeEmulator();
  ASSERT_TRUE(StartIgnoring(SIGINT));
  AwaitMidRun();
  ASSERT_TRUE(farm_->Signal(SIGINT));
  const auto end = farm_->WaitForEnd(20s);
  ASSERT_TRUE(end) << "SIGINT did not end the program";
  EXPECT_FALSE(end->signalled);
  EXPECT_EQ(end->code, 0);
  EXPECT_TRUE(Log().ends_with(kLastLine)) << Log();
}

}  // namespace
