#pragma once
// Keeps the program up to date: asks the release manifest whether a newer
// version exists, then downloads, verifies and unpacks it and writes the
// script that installs it and restarts the program.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/message_queue.h"

namespace tarnell::update {

inline constexpr std::int64_t kManifestSizeCap = 1024 * 1024;
inline constexpr std::int64_t kDownloadSizeCap = 500LL * 1024 * 1024;
inline constexpr std::uint64_t kUnpackedSizeCap = 500ULL * 1024 * 1024;

// Where the updater looks and works; the defaults are the program's own.
struct UpdaterOptions {
  // Scheme and authority of the static site that serves "<repo>/release.json",
  // e.g. "http://127.0.0.1:8080"; empty: DefaultSiteOrigin(owner).
  std::string site_origin;
  // Folder of "__update_temp__" and the restart script; empty: the current
  // working directory (the program's folder). The script itself always works
  // in the directory it is started in.
  std::filesystem::path work_dir;
  // The program file that the restart script starts again; empty: the last
  // segment of the process's first command-line argument.
  std::string program_file_name;
  // Paces the retries of a transfer; null: the system clock.
  std::shared_ptr<common::Clock> clock;
  // A transfer that receives no byte for this long fails and is retried.
  std::chrono::milliseconds stall_timeout{60000};
  // The manifest's whole request, from the start to its last byte.
  std::chrono::milliseconds manifest_deadline{30000};
  // Larger bodies and archives are refused with a message that names the limit.
  std::int64_t manifest_size_cap = kManifestSizeCap;
  std::int64_t download_size_cap = kDownloadSizeCap;
  std::uint64_t unpacked_size_cap = kUnpackedSizeCap;
};

// The project's static web site for a code-host owner.
std::string DefaultSiteOrigin(const std::string& owner);

class AutoUpdater {
 public:
  AutoUpdater(std::shared_ptr<common::MessageQueue> queue, std::string owner, std::string repo,
              std::string version);
  AutoUpdater(std::shared_ptr<common::MessageQueue> queue, std::string owner, std::string repo,
              std::string version, UpdaterOptions options);

  std::string manifest_url() const;

  // Blocks while the manifest is fetched (run it on a background thread; it
  // needs no running event loop there), at most for `manifest_deadline`.
  // Posts "update_available" with the whole manifest when it names a newer
  // version; failures are logged only, a server out of reach at INFO. A call
  // while another check runs returns at once.
  void check_for_updates();

  // Blocks for the whole transfer (background thread). Works on a copy of the
  // manifest taken when it starts; reports only through the queue. A call while
  // another download runs is refused with a log line.
  void download();

  bool _is_newer_version(const std::string& version) const;
  // The last manifest that named a newer version; absent before the first.
  std::optional<nlohmann::ordered_json> update_data() const;

  // Up to four attempts; throws the last transfer error after the fourth
  // failure. Posts "download_started", "progress" and "download_complete",
  // and "download_stalled" with the text for the progress window before a
  // stalled transfer is retried.
  void _download_bar_and_retry(const std::string& url, const std::filesystem::path& archive);
  // Lower-case hex digest compared with `expected` exactly.
  static bool _verify_md5(const std::filesystem::path& file, const std::string& expected);
  // Zip archives only (".zip" in any case); every entry lands inside `target`,
  // and one whose name could leave it, or names a user's file
  // (user_file_names.h), is skipped with a log line. Throws on any other
  // extension and on a damaged archive.
  // Throws, before writing anything when the archive says so, when the
  // entries would unpack to more than `max_unpacked_bytes`.
  static void _extract_archive(const std::filesystem::path& archive, const std::filesystem::path& target,
                               std::uint64_t max_unpacked_bytes = kUnpackedSizeCap);
  // Writes the system's restart script into the working folder and returns
  // what the controller is to run. `unpack_folder` is written into the script
  // as given (relative to the folder the script runs in).
  std::string _create_restart_script(const std::string& unpack_folder) const;

 private:
  std::filesystem::path WorkPath(const std::filesystem::path& relative) const;
  void RunDownload(const nlohmann::ordered_json& manifest);

  std::shared_ptr<common::MessageQueue> queue_;
  std::string owner_;
  std::string repo_;
  std::string current_version_;
  UpdaterOptions options_;

  mutable std::mutex data_mutex_;
  std::optional<nlohmann::ordered_json> update_data_;
  std::atomic<bool> downloading_{false};
  std::atomic<bool> checking_{false};
};

}  // namespace tarnell::update
