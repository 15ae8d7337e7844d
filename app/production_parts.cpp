#include "app/app_controller.h"
#include "app/start_checks.h"
#include "common/log_files.h"
#include "engine/script.h"
#include "notify/notifier.h"

namespace tarnell::app {
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;

ControllerParts ProductionParts() {
  return {[] { return Factory(); },
          MakeAutoUpdater,
          [] {
            // The console binds to the process's own standard output before the
            // file registration redirects it into the log.
            RegisterConsoleHandler();
            RegisterFileHandler();
          },
          RunEndWait{},
          PassStartChecks,
          [] { return std::make_unique<notify::Notifier>(); }};
}

}  // namespace tarnell::app
