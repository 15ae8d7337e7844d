#include "engine/farm_run.h"

#include <utility>

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

FarmRun::FarmRun(std::shared_ptr<FarmConfig> setting, RunEnvironment env)
    : setting_(std::move(setting)),
      clock_(std::move(env.clock)),
      device_(*setting_, clock_, std::move(env.connect)),
      random_(env.seed) {
  device_.SetRestartGame([this](bool skip_screenshot) { restartGame(skip_screenshot); });
}

bool FarmRun::StopRequested() const { return setting_->forcestoping && setting_->forcestoping->IsSet(); }

}  // namespace tarnell::engine
