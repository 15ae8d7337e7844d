/*
 * Makes a fresh farm for each test and reports failed steps as test failures. A skipped test has
 * no farm, so the other methods must not be called after the skip.
 */
#include "tests/support/headless_farm_test.h"

#include <fstream>

#include "tests/kit/loopback_only.h"

namespace tarnell::tests {

void HeadlessFarmTest::SetUp() {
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
    // Each search begins where the previous match ended, so the lines must appear in the given
    // order, and a line listed twice must come twice.
    from = WaitForLog(line, each, from);
    if (from == std::string::npos) {
      ADD_FAILURE() << "the log never showed \"" << line << "\":\n" << Log();
      return from;
    }
  }
  return from;
}

bool HeadlessFarmTest::StartGiantLaps() {
  // The emulator folder must exist before the program starts, since the settings point into it.
  if (const std::string error = farm_->MakeEmulator({"--seed", "3", "--encounters", "0"}); !error.empty()) {
    ADD_FAILURE() << error;
    return false;
  }
  auto settings = farm_->Settings();
  settings["_FARMTARGET_TEXT"] = "巨人";
  settings["_FARMTARGET"] = "gaintKiller";
  settings["_RESTINTERVEL"] = 0;
  settings["_SKIPCOMBATRECOVER"] = true;
  return farm_->Start(settings);
}

}  // namespace tarnell::tests
