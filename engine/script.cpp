#include "engine/script.h"

#include <utility>

RunFunction Factory() { return Factory(ProductionEnvironment()); }

RunFunction Factory(RunEnvironment env) {
  return [env = std::move(env)](std::shared_ptr<FarmConfig> set) {
    FarmRun run(std::move(set), env);
    run.Farm();
  };
}
