#pragma once
// Names of parameterised cases as ctest shows them: words of the case, not
// its index, so that `ctest -R` finds the case that failed.
#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tarnell::tests {

// The text in the characters a test name may hold: letters, digits and '_'.
inline std::string TestNameOf(std::string_view text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name.empty() ? std::string("_") : name;
}

// For cases that carry their own `name`.
struct ByCaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return TestNameOf(info.param.name);
  }
};

}  // namespace tarnell::tests
