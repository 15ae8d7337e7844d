/*
 * Counts with atomics how often RunTasks calls its function, as tasks may run on several threads,
 * and reads the counters straight after the call, which holds only if RunTasks returns once all
 * its tasks have ended.
 */
#include "vision/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarnell::vision {
namespace {

TEST(RunTasks, RunsEveryIndexOnceForAnyCount) {
  for (int n : {0, 1, 2, 7, 8, 9, 24, 1000}) {
    std::vector<std::atomic<int>> runs(n);
    RunTasks(n, [&](int i) { runs[i].fetch_add(1); });
    for (int i = 0; i < n; ++i) ASSERT_EQ(runs[i].load(), 1) << "index " << i << " of " << n;
  }
}

TEST(RunTasks, RethrowsATasksExceptionAfterTheOtherTasksRan) {
  std::atomic<int> ran{0};
  EXPECT_THROW(RunTasks(16,
                        [&](int i) {
                          // Counting comes before the throw, so task 5 is counted too and the
                          // total is 16.
                          ran.fetch_add(1);
                          if (i == 5) throw std::runtime_error("task 5");
                        }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 16);
  // The pool still serves the next caller.
  std::atomic<int> after{0};
  RunTasks(16, [&](int) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 16);
}

TEST(RunTasks, NestedAndConcurrentCallersAllFinish) {
  std::atomic<int> inner{0};
  RunTasks(4, [&](int) { RunTasks(5, [&](int) { inner.fetch_add(1); }); });
  EXPECT_EQ(inner.load(), 20);

  std::atomic<long> sum{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      for (int round = 0; round < 200; ++round) RunTasks(8, [&](int i) { sum.fetch_add(i); });
    });
  }
  for (auto& caller : callers) caller.join();
  // One call adds 0 + 1 + ... + 7 = 28; four threads with 200 rounds each make 22400.
  EXPECT_EQ(sum.load(), 4L * 200 * 28);
}

}  // namespace
}  // namespace tarnell::vision
