#include "app/app_controller.h"
#include "common/log_files.h"
#include "engine/script.h"

ControllerParts ProductionParts() {
  return {[] { return Factory(); }, MakeAutoUpdater,
          [] {
            // The console binds to the process's own standard output before the
            // file registration redirects it into the log.
            RegisterConsoleHandler();
            RegisterFileHandler();
          }};
}
