// The panel's pure tables and texts.
#include "panel/choice_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "common/skills.h"
#include "panel/display_settings.h"
#include "panel/open_url.h"
#include "panel/skill_list.h"

using namespace tarnell::common;
using namespace tarnell::panel;

namespace {

TEST(SkillTables, AllSkillsJoinsTheGroupsInOrderWithoutRepeats) {
  EXPECT_EQ(ALL_SKILLS.size(), 29u);
  // Putting the names in a set collapses duplicates, so a size of 29 here together with a list
  // size of 29 means that no name occurs twice.
  EXPECT_EQ(std::set<std::string>(ALL_SKILLS.begin(), ALL_SKILLS.end()).size(), 29u);
  EXPECT_EQ(ALL_SKILLS.front(), "KANTIOS");
  EXPECT_EQ(ALL_SKILLS.back(), "SB");
  std::size_t total = 0;
  // The sum starts at row 1, so row 0 takes no part in it. Sizes are added with repeats counted,
  // so a skill listed in two rows would push the total above the number of distinct names.
  for (std::size_t i = 1; i < SPELLSEKILL_TABLE.size(); ++i) total += SPELLSEKILL_TABLE[i].skills.size();
  EXPECT_EQ(total, ALL_SKILLS.size());
  EXPECT_TRUE(IsAllEnemiesAoeSkill("SAoLAERLIK"));
  EXPECT_TRUE(IsAllEnemiesAoeSkill("LAERLIK"));
  // The same letters in lower case name a different skill, so the lookup has to respect case.
  EXPECT_FALSE(IsAllEnemiesAoeSkill("maerlik"));
}

TEST(SkillList, FormatsAndOrdersAsStored) {
  EXPECT_EQ(FormatSkillList({}), "[]");
  EXPECT_EQ(FormatSkillList({"maerlik", "mahalito"}), "['maerlik', 'mahalito']");
  // The result follows the table and not the argument: SB comes first and twice in the input, yet
  // the output is KANTIOS, then one SB. The marker and the unknown name are dropped.
  EXPECT_EQ(InAllSkillsOrder({"SB", kSystemAutoMarker, "KANTIOS", "unknown", "SB"}),
            SkillNames({"KANTIOS", "SB"}));
  SkillNames list = {"a", "b", "a", "c", "b"};
  // Works in place and keeps the first occurrence: a, b, a, c, b becomes a, b, c.
  RemoveRepeats(list);
  EXPECT_EQ(list, SkillNames({"a", "b", "c"}));
}

TEST(KarmaCount, ParsesSignAndDigitsOnly) {
  // The whole text has to be an optional sign followed by digits. An empty optional keeps bad
  // input apart from a real count of 0, which "-0" also gives.
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {{"+17", 17},
                                                                         {"-17", -17},
                                                                         {"-0", 0},
                                                                         {"17", 17},
                                                                         {"", std::nullopt},
                                                                         {"+", std::nullopt},
                                                                         {"1.5", std::nullopt},
                                                                         {"+-3", std::nullopt},
                                                                         {" 3", std::nullopt}};
  for (const auto& [text, count] : cases) EXPECT_EQ(ParseKarmaCount(text), count) << text;
  EXPECT_EQ(standardize_karma_input("17"), "+17");
  EXPECT_EQ(standardize_karma_input("-3"), "-3");
  // An empty text stays empty; it does not become a lone "+", which would not parse.
  EXPECT_EQ(standardize_karma_input(""), "");
}

TEST(DisplayTexts, IntroductionAndReleasesAddress) {
  const std::string intro = MakeIntroduction();
  EXPECT_EQ(intro, "遇到问题? 请访问:\n" + std::string(kProjectUrl) + " ");
  EXPECT_EQ(intro.find("Q群"), std::string::npos);
  EXPECT_EQ(ReleasesUrl(), std::string(kProjectUrl) + "/releases");
  EXPECT_EQ(MakeTitle("1.7.13").find(std::string("Tarnell ") + kGameName + "自动刷怪 v1.7.13 "), 0u);
}

TEST(OpenUrl, BrowserCommandOfThisSystem) {
  const std::optional<BrowserCommand> command = BrowserCommandFor("https://a.example/releases");
#if defined(_WIN32)
  EXPECT_FALSE(command.has_value());
#else
  ASSERT_TRUE(command.has_value());
#if defined(__APPLE__)
  EXPECT_EQ(command->program, "open");
#else
  EXPECT_EQ(command->program, "xdg-open");
#endif
  // The address travels as one argument of its own and is not joined to the program name.
  EXPECT_EQ(command->arguments, std::vector<std::string>{"https://a.example/releases"});
#endif
}

}  // namespace
