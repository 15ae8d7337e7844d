#include "app/app_version.h"
#include "app/updater_hooks.h"
#include "update/auto_updater.h"

namespace tarnell::app {
using namespace tarnell::common;
using namespace tarnell::update;

namespace {
// The code-host owner and repository the release manifest is looked up under.
constexpr const char* kOwner = "tarnell-farm";
constexpr const char* kRepo = "tarnell";
}  // namespace

UpdaterHooks MakeAutoUpdater(std::shared_ptr<MessageQueue> queue) {
  auto updater = std::make_shared<AutoUpdater>(std::move(queue), kOwner, kRepo, kVersion);
  return {[updater] { updater->check_for_updates(); }, [updater] { updater->download(); }};
}

}  // namespace tarnell::app
