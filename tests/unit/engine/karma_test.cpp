/*
 * Checks that NextKarma steps a signed count towards zero, turns -0 into +0 and +0 into -0, and
 * gives nothing when the value has the other sign, is malformed or is too large.
 */
#include "engine/karma.h"

#include <gtest/gtest.h>

using namespace tarnell::engine;

namespace {

struct KarmaCase {
  std::string value;
  char sign;
  std::optional<std::string> next;
};

TEST(NextKarma, CountsDownAndFlipsAtZero) {
  const KarmaCase cases[] = {
      {"-3", '-', "-2"},   {"-1", '-', "-0"},
      {"-0", '-', "+0"},   {"+17", '+', "+16"},
      {"+0", '+', "-0"},   {"+3", '-', {}},
      {"-3", '+', {}},     {"+x", '+', {}},
      {"-", '-', {}},      {"", '-', {}},
      {"-1a", '-', {}},    {"- 1", '-', {}},
      {"-007", '-', "-6"}, {"+99999999999999999999999", '+', {}},
  };
  for (const auto& c : cases) EXPECT_EQ(NextKarma(c.value, c.sign), c.next) << c.value << " " << c.sign;
}

}  // namespace
