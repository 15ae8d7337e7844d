/*
 * Checks what RestartableSequenceExecution does with exceptions from its steps: a RestartSignal
 * makes the innermost sequence around it begin again at its first step, while other exceptions
 * leave it. Variables captured by reference live outside the sequence and keep their values across
 * a restart.
 */
#include <gtest/gtest.h>

#include "common/run_signals.h"
#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

TEST(RestartableSequence, ARestartInTheSecondStepRunsOneTwoOneTwoThree) {
  FrameRig rig;
  std::vector<int> ran;
  bool restarted = false;
  rig.run->RestartableSequenceExecution({
      [&] { ran.push_back(1); },
      [&] {
        ran.push_back(2);
        // std::exchange returns the old flag while setting it, so only the first pass restarts;
        // otherwise steps one and two would repeat without end.
        if (!std::exchange(restarted, true)) rig.run->restartGame(true);
      },
      [&] { ran.push_back(3); },
  });
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 1, 2, 3}));
  const auto lines = rig.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "任务进度重置中..."), 1);
}

TEST(RestartableSequence, TheInnermostSequenceCatchesAndBoundListsStayConsumed) {
  FrameRig rig;
  std::vector<std::string> targets{"a", "b", "c"};
  std::vector<std::string> served;
  int outer_runs = 0;
  rig.run->RestartableSequenceExecution({[&] {
    ++outer_runs;
    rig.run->RestartableSequenceExecution({[&] {
      while (!targets.empty()) {
        served.push_back(targets.front());
        targets.erase(targets.begin());
        // Thrown once "b" is already erased, so the second pass begins at "c"; served then holds
        // three entries and the signal is not thrown again.
        if (served.size() == 2) throw RestartSignal{};
      }
    }});
  }});
  EXPECT_EQ(outer_runs, 1);
  EXPECT_EQ(served, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(RestartableSequence, OtherFailuresPassThrough) {
  FrameRig rig;
  int runs = 0;
  EXPECT_THROW(rig.run->RestartableSequenceExecution({[&] {
    ++runs;
    throw std::runtime_error("broken step");
  }}),
               std::runtime_error);
  EXPECT_THROW(rig.run->RestartableSequenceExecution({[] { throw WorkerEndSignal{}; }}), WorkerEndSignal);
  EXPECT_EQ(runs, 1);
}

}  // namespace
