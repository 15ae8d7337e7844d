/*
 * Runs Trim over a table of texts and compares each result with the expected one, from an empty
 * text to one with white space inside.
 */
#include "common/trim.h"

#include <gtest/gtest.h>

using namespace tarnell::common;

TEST(Trim, DropsWhiteSpaceAtBothEndsOnly) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"", ""},
      {" \t\r\n\f\v", ""},
      {"error: no route\n", "error: no route"},
      {"\r\n  com.game/.MainActivity \r\n", "com.game/.MainActivity"},
      {"two\nlines", "two\nlines"},
      {"x", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Trim(c.text), c.trimmed) << c.text;
}
