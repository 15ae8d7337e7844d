#pragma once
// A test fixture around a HeadlessFarm, for the end-to-end test programs
// (linked with `tarnell_e2e_main`): skips the test where no loopback-only
// namespace can be made, and waits for the program's log lines.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit/headless_farm.h"

namespace tarnell::tests {

class HeadlessFarmTest : public ::testing::Test {
 protected:
  // Makes the farm; a subclass's SetUp calls it first and returns when the test is skipped.
  void SetUp() override;

  // Writes `text` as a fault script beside the farm; its path, for tarnell-sim's --faults.
  std::string FaultScript(const std::string& text) const;
  std::string Log() const { return farm_->Log(); }
  std::size_t WaitForLog(const std::string& text, std::chrono::seconds limit, std::size_t from = 0) const {
    return farm_->WaitForLog(text, limit, from);
  }
  // Waits for the lines one after another, each within `each` of the one
  // before; the position after the last, or npos with a failure naming the
  // line that did not come.
  std::size_t WaitForLines(const std::vector<std::string>& lines, std::chrono::seconds each,
                           std::size_t from = 0) const;
  // Starts the program on "gaintKiller" laps without random battles, each
  // with the giant's fight and a rest at the Inn; false when it did not start.
  bool StartGiantLaps();

  std::unique_ptr<HeadlessFarm> farm_;
};

}  // namespace tarnell::tests
