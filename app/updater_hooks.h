#pragma once
// What the controller needs of the updater. Production wraps AutoUpdater;
// tests give their own, so no test reaches out of the machine.
#include <functional>
#include <memory>

#include "common/message_queue.h"

namespace tarnell::app {

struct UpdaterHooks {
  // Both block; the controller runs them on background threads.
  std::function<void()> check_for_updates;
  std::function<void()> download;
};

// Builds the updater on the controller's queue.
using UpdaterFactory = std::function<UpdaterHooks(std::shared_ptr<common::MessageQueue>)>;

// AutoUpdater of the project's release site, for this version.
UpdaterHooks MakeAutoUpdater(std::shared_ptr<common::MessageQueue> queue);

}  // namespace tarnell::app
