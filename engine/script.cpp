/*
 * Wraps a farming run in a callable that keeps the environment and builds a new FarmRun on it at
 * each call.
 */
#include "engine/script.h"

#include <utility>

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

RunFunction Factory() { return Factory(ProductionEnvironment()); }

RunFunction Factory(RunEnvironment env) {
  return [env = std::move(env)](std::shared_ptr<FarmConfig> set) {
    FarmRun run(std::move(set), env);
    run.Farm();
  };
}

}  // namespace tarnell::engine
