/*
 * Builds one farm per test and turns a log line that fails to come into a test failure showing the
 * whole log.
 */
#include "tests/support/headless_farm_test.h"

#include <fstream>

#include "tests/support/loopback_only.h"

namespace tarnell::tests {

void HeadlessFarmTest::SetUp() {
  // GTEST_SKIP returns from SetUp, so farm_ stays null and the helpers that use it must not be
  // called.
  if (!InLoopbackOnlyNamespace()) GTEST_SKIP() << "no network namespace with loopback only can be made here";
  farm_ = std::make_unique<HeadlessFarm>();
}

std::string HeadlessFarmTest::FaultScript(const std::string& text) const {
  const auto file = farm_->adb().folder() / "faults.txt";
  std::ofstream(file) << text;
  return file.string();
}

std::size_t HeadlessFarmTest::WaitForLines(const std::vector<std::string>& lines, std::chrono::seconds each,
                                           std::size_t from) const {
  for (const std::string& line : lines) {
    // Each search starts after the previous hit, so order counts and a line listed twice must
    // appear twice.
    from = WaitForLog(line, each, from);
    if (from == std::string::npos) {
      ADD_FAILURE() << "the log never showed \"" << line << "\":\n" << Log();
      return from;
    }
  }
  return from;
}

}  // namespace tarnell::tests
