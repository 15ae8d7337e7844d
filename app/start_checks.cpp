/*
 * Collects everything that speaks against starting a run, then logs it and answers whether the run
 * may start. PassStartChecks reads the quest catalogue and passes it to CheckBeforeStart, which
 * checks the emulator path, the chosen quest and the template images in turn. Each check adds to
 * one StartProblems instead of stopping at the first failure, so the user sees all the problems in
 * one attempt.
 */
#include "app/start_checks.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <map>

#include "app/check_templates.h"
#include "common/json_text.h"
#include "common/load_json.h"
#include "common/log.h"
#include "common/quest_catalogue.h"
#include "common/resource_path.h"
#include "device/emulator_path_check.h"
#include "engine/template_need.h"

namespace tarnell::app {
using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::vision;

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// A file the program finds, whatever its letter case, serves this run.
bool Usable(TemplatePresence presence) {
  return presence == TemplatePresence::Present || presence == TemplatePresence::OtherCase;
}

// Returns the first problem found, or nothing when the quest can be built. The order matters: the
// lookup by key needs an object, and building the quest needs the target's entry.
std::optional<std::string> CatalogueProblem(const FarmConfig& setting, const std::optional<Json>& catalogue) {
  if (!catalogue || !catalogue->is_object())
    return fmt::format("任务目录{}无法读取: 请重新安装程序, 或从程序的压缩包中取回这个文件.",
                       kQuestCatalogue);
  if (!catalogue->contains(setting.options.farmtarget) ||
      !(*catalogue)[setting.options.farmtarget].is_object())
    return fmt::format(
        "任务目录中没有目标\"{}\"({}): 请在面板中重新选择目标 (无头模式: 配置文件的_FARMTARGET).",
        setting.options.farmtarget_text, setting.options.farmtarget);
  try {
    // Builds the quest on a copy, since `setting` must stay unchanged; the copy is discarded and
    // only an exception counts.
    FarmConfig trial = setting;
    QuestFromCatalogue(*catalogue, trial);
  } catch (const std::exception& e) {
    return fmt::format("{}: 请修正任务目录{}, 或从程序的压缩包中取回这个文件.", e.what(), kQuestCatalogue);
  }
  return std::nullopt;
}

void AddTemplateProblems(const FarmConfig& setting, const Json& catalogue, const fs::path& images,
                         StartProblems& problems) {
  std::vector<std::string> names;
  const std::vector<NeededTemplate> needs = TemplateNeeds(catalogue, setting.options.farmtarget);
  for (const NeededTemplate& needed : needs) names.push_back(needed.name);
  std::map<TemplateNeed, std::vector<std::string>> unusable;
  const std::vector<TemplateFileState> states = CheckTemplateFiles(names, images);
  // States and needs are matched by index, so `names` must keep the order of `needs`, and the
  // states must come back in that same order.
  for (std::size_t i = 0; i < states.size(); ++i)
    if (!Usable(states[i].presence)) unusable[needs[i].need].push_back(states[i].name);

  // Indexing the map creates an empty list for a need with no unusable templates, which the test
  // then skips.
  if (const auto& always = unusable[TemplateNeed::Always]; !always.empty())
    problems.errors.push_back(fmt::format(
        "缺少运行必需的模板(或无法读取): {}. 请用模板工具 (面板的\"模板工具\"按钮, 或 tarnell --templates) "
        "截取, 存为resources/images/<模板名>.png; tarnell --check-templates 列出所有模板.",
        fmt::join(always, ", ")));
  if (const auto& skills = unusable[TemplateNeed::Skill]; !skills.empty())
    problems.warnings.push_back(
        fmt::format("警告: 缺少技能模板(或无法读取), 用到时将找不到这些技能: {}.", fmt::join(skills, ", ")));
  if (const auto& others = unusable[TemplateNeed::OtherQuest]; !others.empty())
    problems.warnings.push_back(
        fmt::format("警告: 缺少其他目标的模板(或无法读取), 本次目标用不到: {}.", fmt::join(others, ", ")));
}

std::optional<Json> ReadCatalogue(const fs::path& file) {
  std::error_code ec;
  // The error code overload reports a failed lookup as false instead of throwing, so it ends like
  // a missing file.
  if (!fs::exists(file, ec)) return std::nullopt;
  try {
    return ReadJsonFile(file, kCatalogueJsonLimits);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
}  // namespace

StartProblems CheckBeforeStart(const FarmConfig& setting, const std::optional<Json>& catalogue,
                               const fs::path& images) {
  StartProblems problems;
  if (auto emulator = device::EmulatorPathProblem(setting.options.emupath))
    problems.errors.push_back(*emulator);
  if (auto quest = CatalogueProblem(setting, catalogue)) problems.errors.push_back(*quest);
  // An absent catalogue becomes an empty object, so the template check still runs after the
  // catalogue error is recorded.
  AddTemplateProblems(setting, catalogue.value_or(Json::object()), images, problems);
  return problems;
}

bool PassStartChecks(const FarmConfig& setting) {
  const StartProblems problems = CheckBeforeStart(setting, ReadCatalogue(ResourcePath(kQuestCatalogue)),
                                                  ResourcePath("resources/images"));
  for (const std::string& error : problems.errors) LOG_ERROR(error);
  for (const std::string& warning : problems.warnings) LOG_INFO(warning);
  // Warnings alone do not hold back the run.
  return problems.errors.empty();
}

}  // namespace tarnell::app
