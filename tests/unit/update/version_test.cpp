/*
 * Checks how the updater decides whether a release is newer than the running version. A table
 * pairs a current version with a candidate and the expected answer, and a separate case lists
 * candidates that must be refused with an exception. Nothing is downloaded: the updater is only
 * constructed and asked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "tests/support/case_names.h"
#include "update/auto_updater.h"

using namespace tarnell::common;
using namespace tarnell::update;

namespace {

struct VersionCase {
  std::string current;
  std::string candidate;
  bool newer;
};

class NewerVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(NewerVersionTest, AnswersAsTheReleaseTableSays) {
  const VersionCase& c = GetParam();
  const AutoUpdater updater(std::make_shared<MessageQueue>(), "owner", "repo", c.current);
  EXPECT_EQ(updater._is_newer_version(c.candidate), c.newer) << c.current << " vs " << c.candidate;
}

INSTANTIATE_TEST_SUITE_P(
    ReleaseTable, NewerVersionTest,
    testing::Values(VersionCase{"1.7.13", "1.7.14", true}, VersionCase{"1.7.13", "1.8", true},
                    VersionCase{"1.7.13", "2", true}, VersionCase{"1.7.13", "1.7.13", false},
                    VersionCase{"1.7.13", "1.7.9", false}, VersionCase{"1.7.13", "1.7.13.1", false},
                    VersionCase{"1.7.13-beta", "1.7.13", false}, VersionCase{"1.7.13-beta", "1.7.14", true},
                    VersionCase{"1.7.13", "1.6.99", false}, VersionCase{"1.7.13", "01.07.014", true},
                    VersionCase{"1.7.13", "1.7.99999999999999999999999", true}),
    [](const testing::TestParamInfo<VersionCase>& info) {
      // Names must be unique within the suite, so both versions go in; the current one alone
      // repeats.
      return tarnell::tests::TestNameOf(info.param.current + "_to_" + info.param.candidate);
    });

// A suffix is refused in the candidate, although the table accepts "-beta" in the current version.
// Empty parts, letters and a minus sign are refused too.
TEST(NewerVersionTest, PartsThatAreNotWholeNumbersCannotBeCompared) {
  const AutoUpdater updater(std::make_shared<MessageQueue>(), "owner", "repo", "1.7.13");
  for (const std::string candidate : {"1.8.0-rc1", "1..7", "1.7.x", "", "v1.7.14", "1.7.-1"}) {
    EXPECT_THROW(updater._is_newer_version(candidate), std::invalid_argument) << candidate;
  }
}

}  // namespace
