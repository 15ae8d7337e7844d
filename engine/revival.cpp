/*
 * Resets the run's flags after a defeat, takes one off the matching counter, then taps the screen
 * and waits for the game.
 */
#include "common/log.h"
#include "engine/farm_run.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

void FarmRun::RiseAgainReset(const std::string& reason) {
  RunState& run = setting().run;
  run.suicide = false;
  run.shouldapplyspellsequence = true;
  // Every reason other than "chest" counts as a battle.
  if (reason == "chest") {
    run.counterchest -= 1;
  } else {
    run.countercombat -= 1;
  }
  LOG_INFO("快快请起.");
  device().Press(Position{450, 750});
  device().Sleep(10);
}

}  // namespace tarnell::engine
