// The entry of the scripted quests: the routine of the run's farm target.
#include <fmt/format.h>

#include <string_view>

#include "common/log.h"
#include "engine/farm_run.h"
#include "engine/quests/routines.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace {

// Ties a farm target's code to the function that plays it.
struct Routine {
  std::string_view code;
  void (*run)(QuestSteps&);
};

// The codes are compared letter for letter with the farm target, so their spelling must stay as it
// is, odd or not.
const Routine kRoutines[] = {
    {"7000G", Gold7000G},         {"fordraig", Fordraig},           {"repelEnemyForces", RepelEnemyForces},
    {"LBC-oneGorgon", OneGorgon}, {"SSC-goldenchest", GoldenChest}, {"CaveOfSeperation", CaveOfSeparation},
    {"gaintKiller", GiantKiller},
};

// Returns a pointer into the static table, or null for an unknown code.
const Routine* FindRoutine(std::string_view code) {
  for (const Routine& routine : kRoutines)
    if (routine.code == code) return &routine;
  return nullptr;
}

}  // namespace

// The finishing callback follows in both cases: after the routine returns, or right after the
// error for an unknown target.
void FarmRun::QuestFarm() {
  if (const Routine* routine = FindRoutine(setting().farmtarget)) {
    QuestSteps steps(*this);
    routine->run(steps);
  } else {
    LOG_ERROR(fmt::format("错误: 没有任务\"{}\"的流程, 无法运行.", setting().farmtarget));
  }
  CallFinishingCallback();
}

}  // namespace tarnell::engine
