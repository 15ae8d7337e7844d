// Automatic combat, the skill-group boxes and the area-skill boxes.
#include <QCheckBox>
#include <QTest>

#include "common/skills.h"
#include "panel/skill_list.h"
#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

// Clicks the panel's skill boxes and checks the ticks, the skill list in the settings file and the
// log lines that follow. Ticks and saved list can differ on purpose: automatic combat saves an
// empty list but leaves the ticks, and turning it off saves the ticked groups again. The order of
// these names matters, because the box for all skills comes first and one test starts at index 1
// to skip it.
const std::vector<const char*> kGroupBoxes = {"btn_enable_all",      "btn_enable_horizontal_aoe",
                                              "btn_enable_full_aoe", "btn_enable_secret_aoe",
                                              "btn_enable_physical", "btn_enable_cc"};

class SkillBoxesTest : public PanelTest {
 protected:
  void Click(const char* name) { QTest::mouseClick(Find<QCheckBox>(name), Qt::LeftButton); }
  // Reads the saved list, not the boxes. Comparisons with it are sensitive to order.
  std::vector<std::string> StoredSkills() {
    return Stored()["_SPELLSKILLCONFIG"].get<std::vector<std::string>>();
  }
  // Ticks of the six group boxes, in table order.
  std::vector<bool> Ticks() {
    std::vector<bool> ticks;
    for (const char* name : kGroupBoxes) ticks.push_back(Find<QCheckBox>(name)->isChecked());
    return ticks;
  }
};

TEST_F(SkillBoxesTest, AutomaticCombatSavesNoSkillsAndLocksTheSkillBoxes) {
  MakePanel();
  Click("btn_enable_cc");
  Click("btn_enable_full_aoe");
  // This click has to come before the next one, because auto_after_aoe_check is disabled until
  // aoe_once_check is ticked. It also ticks the secret area group, which is why that group appears
  // in the expected list below.
  Click("aoe_once_check");
  Click("auto_after_aoe_check");
  const std::vector<bool> ticks = Ticks();

  Click("system_auto_check");

  EXPECT_TRUE(StoredSkills().empty());
  EXPECT_EQ(Stored()["_SYSTEMAUTOCOMBAT"], true);
  for (const char* name : kGroupBoxes) EXPECT_FALSE(Find<QCheckBox>(name)->isEnabled()) << name;
  EXPECT_FALSE(Find<QCheckBox>("aoe_once_check")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("auto_after_aoe_check")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>("auto_after_aoe_check")->isChecked());
  EXPECT_EQ(Ticks(), ticks);

  Click("system_auto_check");

  // The saved order does not follow the clicks: the full area group was ticked before the secret
  // one but is stored after it.
  std::vector<std::string> expected = CC_SKILLS;
  expected.insert(expected.end(), SECRET_AOE_SKILLS.begin(), SECRET_AOE_SKILLS.end());
  expected.insert(expected.end(), FULL_AOE_SKILLS.begin(), FULL_AOE_SKILLS.end());
  EXPECT_EQ(StoredSkills(), expected);
  for (const char* name : kGroupBoxes) EXPECT_TRUE(Find<QCheckBox>(name)->isEnabled()) << name;
  // Unlocking frees this box only because aoe_once_check is still ticked.
  EXPECT_TRUE(Find<QCheckBox>("auto_after_aoe_check")->isEnabled());
}

TEST_F(SkillBoxesTest, AllSkillsTicksTheOthersAndSavesEveryName) {
  MakePanel();
  Click("btn_enable_all");

  EXPECT_EQ(Ticks(), std::vector<bool>(6, true));
  EXPECT_EQ(StoredSkills(), ALL_SKILLS);
  EXPECT_EQ(StoredSkills().size(), 29u);
  EXPECT_EQ(CountMessages("已启用所有技能: " + FormatSkillList(ALL_SKILLS)), 1);

  Click("btn_enable_all");

  EXPECT_EQ(Ticks(), std::vector<bool>(6, false));
  EXPECT_TRUE(StoredSkills().empty());
  EXPECT_EQ(CountMessages("已取消所有技能。"), 1);
}

TEST_F(SkillBoxesTest, GroupBoxesEditTheListAndLogIt) {
  MakePanel();
  Click("btn_enable_physical");
  Click("btn_enable_cc");
  // The log lists skills in the order they were ticked, physical first, while the file checked
  // below has the crowd-control skill first. The two expected lists are therefore built
  // separately.
  EXPECT_EQ(CountMessages("已启用群体控制技能. 当前技能: " + FormatSkillList([] {
                            std::vector<std::string> list = PHYSICAL_SKILLS;
                            list.push_back("KANTIOS");
                            return list;
                          }())),
            1);
  std::vector<std::string> stored = CC_SKILLS;
  stored.insert(stored.end(), PHYSICAL_SKILLS.begin(), PHYSICAL_SKILLS.end());
  EXPECT_EQ(StoredSkills(), stored);

  // Unticking a group takes out its own skills and leaves those of the other ticked group.
  Click("btn_enable_physical");
  EXPECT_EQ(CountMessages("已禁用强力单体技能. 当前技能: ['KANTIOS']"), 1);
  EXPECT_EQ(StoredSkills(), CC_SKILLS);
}

TEST_F(SkillBoxesTest, TickingEveryGroupLeavesAllSkillsUnticked) {
  MakePanel();
  // Starts at 1 to leave the all-skills box alone. The saved list ends up equal to the full one,
  // yet that box must stay unticked: it drives the others but does not follow them.
  for (std::size_t i = 1; i < kGroupBoxes.size(); ++i) Click(kGroupBoxes[i]);
  EXPECT_FALSE(Find<QCheckBox>("btn_enable_all")->isChecked());
  EXPECT_EQ(StoredSkills(), ALL_SKILLS);
}

TEST_F(SkillBoxesTest, AoeOnceTicksBothAreaGroupsAndFreesAutoAfterAoe) {
  MakePanel();
  EXPECT_FALSE(Find<QCheckBox>("auto_after_aoe_check")->isEnabled());

  Click("aoe_once_check");

  EXPECT_TRUE(Find<QCheckBox>("btn_enable_full_aoe")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("btn_enable_secret_aoe")->isChecked());
  // Counts the messages that begin with the word for enabled, one for each area group, so a single
  // click must log both groups.
  int enabled_lines = 0;
  for (const std::string& message : log_->Messages())
    enabled_lines += message.rfind("已启用", 0) == 0 ? 1 : 0;
  EXPECT_EQ(enabled_lines, 2);
  EXPECT_TRUE(Find<QCheckBox>("auto_after_aoe_check")->isEnabled());
  std::vector<std::string> stored = SECRET_AOE_SKILLS;
  stored.insert(stored.end(), FULL_AOE_SKILLS.begin(), FULL_AOE_SKILLS.end());
  EXPECT_EQ(StoredSkills(), stored);
  EXPECT_EQ(Stored()["_AOE_ONCE"], true);

  Click("auto_after_aoe_check");
  // Unticking this box clears and locks the dependent one, but the area groups it ticked stay
  // ticked.
  Click("aoe_once_check");

  EXPECT_FALSE(Find<QCheckBox>("auto_after_aoe_check")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("auto_after_aoe_check")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>("btn_enable_full_aoe")->isChecked());
  EXPECT_EQ(Stored()["_AUTO_AFTER_AOE"], false);
}

TEST_F(SkillBoxesTest, StoredAutomaticCombatStartsWithLockedSkillBoxes) {
  WriteConfig(CompleteConfig({{"_SYSTEMAUTOCOMBAT", true}, {"_SPELLSKILLCONFIG", CC_SKILLS}}));
  MakePanel();
  EXPECT_TRUE(Find<QCheckBox>("btn_enable_cc")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("btn_enable_cc")->isEnabled());
  // Creating the panel already saved an empty list over the stored one. The panel still holds the
  // skills, so turning automatic combat off writes them back.
  EXPECT_TRUE(StoredSkills().empty());

  Click("system_auto_check");
  EXPECT_EQ(StoredSkills(), CC_SKILLS);
}

// Text pixels of the box close to `colour`.
int PixelsNear(QCheckBox* box, QColor colour) {
  const QImage image = box->grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Adds up the differences of the three channels and accepts a sum below 12: off by 3 in each
      // gives 9 and counts, off by 4 in each gives 12 and does not.
      if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
              std::abs(pixel.blue() - colour.blue()) <
          12)
        ++count;
    }
  }
  return count;
}

TEST_F(SkillBoxesTest, ColourRuleDrawsTheTextByState) {
  MakePanel();
  auto* box = Find<QCheckBox>("btn_enable_cc");
  Click("btn_enable_cc");
  EXPECT_GT(PixelsNear(box, QColor("#196FBF")), 0);
  // The box stays ticked but becomes disabled, so its text must change to the paler blue with no
  // pixel of the earlier colour left.
  Click("system_auto_check");
  EXPECT_GT(PixelsNear(box, QColor("#8CB7DF")), 0);
  EXPECT_EQ(PixelsNear(box, QColor("#196FBF")), 0);
  auto* unticked = Find<QCheckBox>("btn_enable_physical");
  EXPECT_GT(PixelsNear(unticked, QColor("#A0A0A0")), 0);
}

}  // namespace
