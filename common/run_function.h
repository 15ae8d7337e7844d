#pragma once
// What the controller runs on a run's worker thread: the run entry, bound to a
// new run object, taking the run's settings record.
#include <functional>
#include <memory>

namespace tarnell::common {

struct FarmConfig;

using RunFunction = std::function<void(std::shared_ptr<FarmConfig>)>;
using RunFactory = std::function<RunFunction()>;

}  // namespace tarnell::common
