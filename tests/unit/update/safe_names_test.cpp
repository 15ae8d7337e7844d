// Names as strings: the rules must not depend on the system the tests run on,
// so the Windows names that could leave a folder are refused here too.
#include "update/safe_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tarnell::update;

namespace {

namespace fs = std::filesystem;

TEST(SafeNamesTest, AnEntryNameBecomesAPlaceBelowTheTargetOrIsRefused) {
  struct Case {
    std::string name;
    std::optional<std::string> place;
  };
  const Case cases[] = {
      {"tarnell", "tarnell"},
      {"resources/quest/quest.json", "resources/quest/quest.json"},
      {"resources/", "resources"},
      {"说明.txt", "说明.txt"},
      {"../../escaped.txt", "escaped.txt"},
      {"a/../../b/./up.txt", "a/b/up.txt"},
      {"/etc/absolute.txt", "etc/absolute.txt"},
      {"..\\..\\back.txt", "back.txt"},
      {"\\\\server\\share\\unc.txt", "server/share/unc.txt"},
      {"//twice/slashed.txt", "twice/slashed.txt"},
      // A drive letter or a ':' anywhere: on Windows the join would start
      // from that drive instead of the target.
      {"C:\\Windows\\drive.txt", std::nullopt},
      {"C:..\\x", std::nullopt},
      {"x/C:y", std::nullopt},
      {"x\\C:\\y", std::nullopt},
      {"C:", std::nullopt},
      {"file.txt:stream", std::nullopt},
      // Nothing left.
      {"..", std::nullopt},
      {"./", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<fs::path> place = SafeEntryPath(c.name);
    const std::optional<std::string> text =
        place ? std::optional<std::string>(reinterpret_cast<const char*>(place->generic_u8string().c_str()))
              : std::nullopt;
    EXPECT_EQ(text, c.place) << c.name;
  }
}

TEST(SafeNamesTest, AFileNameIsOneStepWithoutDriveOrSeparator) {
  const std::pair<std::string, bool> cases[] = {
      {"release-1.7.14.zip", true},
      {"说明.txt", true},
      {"C:config.json", false},
      {"a:b", false},
      {"..", false},
      {".", false},
      {"", false},
      {"a\\b", false},
      {"a/b", false},
      {"..\\config.json", false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(IsPlainName(name), plain) << name;
}

TEST(SafeNamesTest, OnlyPlacesStrictlyBelowTheTargetStayInside) {
  const fs::path target = fs::path("work") / "__update_temp__";
  const std::pair<std::string, bool> cases[] = {
      {"unpacked/tarnell", true},
      {"release.zip", true},
      {"a/../b", true},
      {".", false},
      {"a/..", false},
      {"..", false},
      {"../x", false},
      {"a/../../x", false},
      {"/etc/passwd", false},
  };
  for (const auto& [place, inside] : cases) EXPECT_EQ(StaysInside(target, place), inside) << place;
}

}  // namespace
