// The entry of the scripted quests: the routine of the run's farm target.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "common/log.h"
#include "engine/farm_run.h"
#include "engine/quests/routines.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace {

struct Routine {
  std::string_view code;
  void (*run)(QuestSteps&);
  // Where its own templates are; empty when it has none of its own.
  std::string_view template_folder;
};

// The codes are compared exactly with the farm target, so their spelling is part of the
// configuration and must not be corrected here alone.
const Routine kRoutines[] = {
    {"7000G", Gold7000G, "7000G"},
    {"fordraig", Fordraig, "fordraig"},
    {"repelEnemyForces", RepelEnemyForces, ""},
    {"LBC-oneGorgon", OneGorgon, "LBC"},
    {"SSC-goldenchest", GoldenChest, "SSC"},
    {"CaveOfSeperation", CaveOfSeparation, "COS"},
    {"gaintKiller", GiantKiller, ""},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The form of equal with both ends given returns false for texts of different length. The
  // unsigned char parameters keep bytes above 127 from reaching tolower as negative values, which
  // is undefined.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

const Routine* FindRoutine(std::string_view code) {
  for (const Routine& routine : kRoutines)
    if (routine.code == code) return &routine;
  return nullptr;
}

}  // namespace

// Routines without a folder are skipped, so an empty argument matches none of them. "cos" gives
// "CaveOfSeperation".
std::optional<std::string> QuestOfTemplateFolder(std::string_view folder) {
  for (const Routine& routine : kRoutines)
    if (!routine.template_folder.empty() && SameIgnoringCase(routine.template_folder, folder))
      return std::string(routine.code);
  return std::nullopt;
}

void FarmRun::QuestFarm() {
  if (const Routine* routine = FindRoutine(setting().options.farmtarget)) {
    QuestSteps steps(*this);
    routine->run(steps);
  } else {
    LOG_ERROR(fmt::format("错误: 没有任务\"{}\"的流程, 无法运行.", setting().options.farmtarget));
  }
  // Reached after the laps have ended and also when no routine was found, so the finishing
  // callback is called in both cases.
  CallFinishingCallback();
}

}  // namespace tarnell::engine
