/*
 * Looks for a newer release by fetching a JSON manifest from the project's site and comparing its
 * version text with the running one. A newer manifest is stored under a mutex for update_data()
 * and then put on the message queue as "update_available". Failures end in a log line and leave
 * the stored manifest as it was. The constructor fills in options left empty, so the other methods
 * can use them unchecked.
 */
#include "update/auto_updater.h"

#include <fmt/format.h>

#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <iostream>
#include <utility>

#include "common/clock.h"
#include "common/json_text.h"
#include "common/log.h"
#include "update/http_get.h"
#include "update/restart_script.h"
#include "update/running_flag.h"
#include "update/version_compare.h"

namespace tarnell::update {
using namespace tarnell::common;

namespace {

constexpr std::chrono::milliseconds kManifestTimeout{10000};

// Carries the limits on total time and body size; the caller adds headers and the transfer
// timeout.
HttpGetOptions ManifestRequest(const UpdaterOptions& options) {
  HttpGetOptions request;
  request.deadline = options.manifest_deadline;
  request.max_body = options.manifest_size_cap;
  return request;
}

// Gives an empty name when no QCoreApplication exists yet, so the application object has to be
// created before an updater that relies on this default.
std::string ProgramFileNameFromCommandLine() {
  if (QCoreApplication::instance() == nullptr) return {};
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.isEmpty()) return {};
  return LastPathSegment(arguments.first().toStdString());
}

// What a fetched body must hold to be worth announcing: absent (and logged at
// DEBUG) when it is not a manifest at all.
const nlohmann::ordered_json* VersionMember(const nlohmann::ordered_json& manifest) {
  if (!manifest.is_object()) return nullptr;
  const auto found = manifest.find("version");
  if (found == manifest.end() || !found->is_string()) return nullptr;
  // Points into `manifest` and is valid only as long as that object lives unchanged.
  return &*found;
}

}  // namespace

// GitHub Pages gives each account its own host. There is no trailing slash, because manifest_url()
// adds one.
std::string DefaultSiteOrigin(const std::string& owner) { return fmt::format("https://{}.github.io", owner); }

AutoUpdater::AutoUpdater(std::shared_ptr<MessageQueue> queue, std::string owner, std::string repo,
                         std::string version)
    : AutoUpdater(std::move(queue), std::move(owner), std::move(repo), std::move(version), UpdaterOptions{}) {
}

AutoUpdater::AutoUpdater(std::shared_ptr<MessageQueue> queue, std::string owner, std::string repo,
                         std::string version, UpdaterOptions options)
    : queue_(std::move(queue)),
      owner_(std::move(owner)),
      repo_(std::move(repo)),
      current_version_(std::move(version)),
      options_(std::move(options)) {
  // Reads the member owner_, since the parameter of similar name has already been moved from.
  if (options_.site_origin.empty()) options_.site_origin = DefaultSiteOrigin(owner_);
  if (options_.program_file_name.empty()) options_.program_file_name = ProgramFileNameFromCommandLine();
  if (!options_.clock) options_.clock = MakeSystemClock();
}

std::string AutoUpdater::manifest_url() const {
  return fmt::format("{}/{}/release.json", options_.site_origin, repo_);
}

// The running version goes first and the candidate second; swapped, the answer would be about the
// wrong one.
bool AutoUpdater::_is_newer_version(const std::string& version) const {
  return IsNewerVersion(current_version_, version);
}

// Returns a copy made under the lock, so the caller can keep it while a check replaces the
// original. Absent until a check has found a newer version.
std::optional<nlohmann::ordered_json> AutoUpdater::update_data() const {
  std::lock_guard lock(data_mutex_);
  return update_data_;
}

void AutoUpdater::check_for_updates() {
  // A check still waiting for its server would only be joined by more.
  const RunningFlag running(checking_);
  // A second caller does not wait for the first; it leaves at once and announces nothing.
  if (!running.held()) {
    LOG_DEBUG("上一次检查更新仍在进行，本次跳过");
    return;
  }
  // Declared outside the try block because both are still needed once the checks have passed.
  nlohmann::ordered_json manifest;
  std::string version;
  try {
    HttpGetOptions request = ManifestRequest(options_);
    // Asks caches on the way to confirm their copy with the server, so that a fresh release is not
    // hidden by an old manifest.
    request.headers = {{"Cache-Control", "no-cache"}};
    request.transfer_timeout = kManifestTimeout;
    manifest = ParseJsonText(HttpGetBody(manifest_url(), request), kManifestJsonLimits, manifest_url());
    const nlohmann::ordered_json* member = VersionMember(manifest);
    if (member == nullptr) {
      LOG_DEBUG(fmt::format("{} holds no version text", manifest_url()));
      return;
    }
    version = member->get<std::string>();
    if (!_is_newer_version(version)) return;
  } catch (const HttpError& e) {
    // A body that breaks off after its headers is a passing network hiccup,
    // not a broken release; the next hourly check tries again.
    if (e.response_arrived()) {
      LOG_DEBUG(fmt::format("{}: {}", manifest_url(), e.what()));
    } else if (dynamic_cast<const UnreachableError*>(&e) != nullptr) {
      // Offline is a normal state of the user's machine, not a fault.
      LOG_INFO(fmt::format("无法检查更新: {}", e.what()));
    } else {
      // What remains here is an HttpError with no response that is not an UnreachableError either.
      LOG_ERROR(fmt::format("检查更新失败: {}", e.what()));
    }
    return;
  } catch (const std::exception& e) {
    // Handlers are tried in order, so this one gets exceptions other than HttpError.
    LOG_ERROR(fmt::format("检查更新失败: {}", e.what()));
    return;
  }

  std::cout << "发现新版本: " << version << std::endl;
  {
    std::lock_guard lock(data_mutex_);
    // Stored before the message goes out, so whoever reacts to it already finds the data. It must
    // be a copy made before the move below, which leaves `manifest` without its content.
    update_data_ = manifest;
  }
  queue_->Put("update_available", std::move(manifest));
}

// With no work folder set, the path stays relative to the current directory. An absolute argument
// would replace the work folder, as operator/ does for paths.
std::filesystem::path AutoUpdater::WorkPath(const std::filesystem::path& relative) const {
  return options_.work_dir.empty() ? relative : options_.work_dir / relative;
}

}  // namespace tarnell::update
