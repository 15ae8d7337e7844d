/*
 * Runs the checks made before a run starts against a folder built for each case, and compares the
 * problems they report. The fixture writes a few emulator files and a small readable picture for
 * each template name the catalogue asks for, so the untouched folder passes. A case then takes
 * pictures away or changes a setting, calls CheckBeforeStart, and gives fragments of the errors
 * and warnings it expects.
 */
#include "app/start_checks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "common/png_codec.h"
#include "engine/template_names.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::app;
using namespace tarnell::common;
using namespace tarnell::tests;

using Json = nlohmann::ordered_json;

namespace {

namespace fs = std::filesystem;

// Cellar is the usual target; shrine lets a template belong to a quest that was not chosen. The
// 7000G entry lists no templates itself, yet the folder still gets a picture under 7000G/.
const Json kCatalogue = Json::parse(R"({
  "cellar": {"questName": "地窖", "type": "dungeon", "_TARGETINFOLIST": [["cellarExit", "右上"]],
             "_SPELLSEQUENCE": {"cellarBoss": ["cellarSpell"]}},
  "shrine": {"questName": "神殿", "type": "dungeon", "_TARGETINFOLIST": [["shrineAltar", "左上"]]},
  "7000G": {"questName": "7000G", "type": "quest"}
})");

struct StartCase {
  const char* name;
  std::string emulator;  // relative to the fixture's folder; "" for none
  std::string target = "cellar";
  // Names relative to the images folder, without .png; their pictures are deleted after SetUp has
  // written the full set.
  std::vector<std::string> missing_templates = {};
  bool catalogue_readable = true;
  // Parts of the lines expected; none given: none expected.
  std::vector<std::string> errors = {};
  std::vector<std::string> warnings = {};
};

class StartChecks : public ::testing::TestWithParam<StartCase> {
 protected:
  // Runs anew for each case in a folder of its own, so pictures deleted by one case are there
  // again for the next.
  void SetUp() override {
    for (const char* file : {"mumu/MuMuPlayer.exe", "mumu/adb.exe", "hd/HD-Player.exe", "other/Other.exe"}) {
      fs::create_directories((folder_ / file).parent_path());
      std::ofstream(folder_ / file) << "program";
    }
    const cv::Mat pixel(2, 2, CV_8UC3, cv::Scalar(10, 20, 30));
    for (const std::string& name : tarnell::engine::TemplateNamesAskedFor(kCatalogue)) {
      const fs::path file = folder_ / "images" / (name + ".png");
      // A name may hold a folder, as spellskill/LAHALITO does, so the parent is made before the
      // file is written.
      fs::create_directories(file.parent_path());
      ASSERT_TRUE(WritePng(file, pixel)) << name;
    }
  }

  TempFolder folder_;
};

// Each expected part in exactly one line, and no line beyond those expected.
void ExpectLines(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  EXPECT_EQ(lines.size(), parts.size()) << ::testing::PrintToString(lines);
  for (const std::string& part : parts) {
    int holding = 0;
    // Each line adds 0 or 1, so a part found twice in one line still counts once.
    for (const std::string& line : lines) holding += line.find(part) != std::string::npos;
    EXPECT_EQ(holding, 1) << part << " in " << ::testing::PrintToString(lines);
  }
}

}  // namespace

// A missing picture is an error if the lap loop or the chosen quest needs it. One of another quest
// or of a skill is only a warning, even cellarSpell, which the chosen cellar itself lists.
TEST_P(StartChecks, SayWhatKeepsTheRunFromStartingAndWarnOfTheRest) {
  const StartCase& c = GetParam();
  for (const std::string& name : c.missing_templates) fs::remove(folder_ / "images" / (name + ".png"));
  FarmConfig setting;
  // An empty name stays empty; joined to the folder it would become the folder's own path and no
  // longer mean an unset emulator.
  setting.options.emupath = c.emulator.empty() ? "" : (folder_ / c.emulator).string();
  setting.options.farmtarget = c.target;
  setting.options.farmtarget_text = "目标文字";
  const std::optional<Json> catalogue = c.catalogue_readable ? std::optional<Json>(kCatalogue) : std::nullopt;

  const StartProblems problems = CheckBeforeStart(setting, catalogue, folder_ / "images");
  ExpectLines(problems.errors, c.errors);
  ExpectLines(problems.warnings, c.warnings);
}

// Fields left out at the end keep their defaults: all_there means target cellar, nothing missing,
// no errors and no warnings. The last argument makes each name part of a test name, so names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartChecks,
    ::testing::Values(
        StartCase{"all_there", "mumu/MuMuPlayer.exe"},
        StartCase{"no_emulator", "", "cellar", {}, true, {"未设置模拟器: 请在面板中点击\"修改\""}},
        StartCase{"emulator_gone", "mumu/Gone/MuMuPlayer.exe", "cellar", {}, true, {"模拟器程序不存在: "}},
        StartCase{"no_adb_beside", "hd/HD-Player.exe", "cellar", {}, true, {"模拟器旁没有adb程序: "}},
        StartCase{"unknown_emulator", "other/Other.exe", "cellar", {}, true, {"不是已知的模拟器程序"}},
        // Several missing ones in one line, in their order.
        StartCase{"lap_loop_templates",
                  "mumu/MuMuPlayer.exe",
                  "cellar",
                  {"Inn", "dungFlag"},
                  true,
                  {"缺少运行必需的模板(或无法读取): Inn, dungFlag. 请用模板工具"}},
        StartCase{
            "chosen_quest_target", "mumu/MuMuPlayer.exe", "cellar", {"cellarExit"}, true, {": cellarExit."}},
        StartCase{"other_quest_target",
                  "mumu/MuMuPlayer.exe",
                  "cellar",
                  {"shrineAltar"},
                  true,
                  {},
                  {"警告: 缺少其他目标的模板(或无法读取), 本次目标用不到: shrineAltar."}},
        StartCase{"skills",
                  "mumu/MuMuPlayer.exe",
                  "cellar",
                  {"spellskill/cellarSpell", "spellskill/LAHALITO"},
                  true,
                  {},
                  {"警告: 缺少技能模板(或无法读取), 用到时将找不到这些技能: spellskill/LAHALITO, "
                   "spellskill/cellarSpell."}},
        StartCase{"routine_folder_of_another_quest",
                  "mumu/MuMuPlayer.exe",
                  "cellar",
                  {"7000G/why"},
                  true,
                  {},
                  {"本次目标用不到: 7000G/why."}},
        StartCase{"routine_folder_of_the_chosen_quest",
                  "mumu/MuMuPlayer.exe",
                  "7000G",
                  {"7000G/why"},
                  true,
                  {": 7000G/why."}},
        StartCase{"unreadable_catalogue",
                  "mumu/MuMuPlayer.exe",
                  "cellar",
                  {},
                  false,
                  {"任务目录resources/quest/quest.json无法读取"}},
        StartCase{"target_not_in_catalogue",
                  "mumu/MuMuPlayer.exe",
                  "cave",
                  {},
                  true,
                  {"任务目录中没有目标\"目标文字\"(cave)"}},
        // Every problem at once: each its own line.
        StartCase{"everything", "", "cave", {"Inn"}, true, {"未设置模拟器", "任务目录中没有目标", ": Inn."}}),
    [](const auto& info) { return std::string(info.param.name); });
