#include <fmt/format.h>

#include <QFile>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "common/clock.h"
#include "common/log.h"
#include "common/utf8_path.h"
#include "update/auto_updater.h"
#include "update/http_get.h"
#include "update/restart_script.h"
#include "update/running_flag.h"
#include "update/safe_names.h"

namespace tarnell::update {
using namespace tarnell::common;

namespace {

constexpr std::size_t kChunkSize = 819200;
// Retries after the first attempt, so four attempts in all.
constexpr int kRetries = 3;
constexpr double kRetryPauseSeconds = 2;

// The archive cannot be stored; retried like a network failure.
[[noreturn]] void ThrowFileError(const std::filesystem::path& archive, const QFile& file) {
  throw TransferError(fmt::format("{}: {}", PathUtf8(archive), file.errorString().toStdString()));
}

// One attempt, rewriting the archive from its first byte.
void TransferOnce(MessageQueue& queue, const std::string& url, const std::filesystem::path& archive,
                  const UpdaterOptions& options) {
  HttpGetOptions request;
  request.chunk_size = kChunkSize;
  request.stall_timeout = options.stall_timeout;
  request.max_body = options.download_size_cap;
  QFile file(QString::fromStdString(PathUtf8(archive)));
  std::int64_t received = 0;
  HttpGet(
      url, request,
      [&](std::int64_t total) {
        queue.Put("download_started", total);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) ThrowFileError(archive, file);
      },
      [&](std::string_view chunk) {
        const auto size = static_cast<qint64>(chunk.size());
        if (file.write(chunk.data(), size) != size) ThrowFileError(archive, file);
        received += size;
        queue.Put("progress", received);
      });
  if (!file.flush()) ThrowFileError(archive, file);
  file.close();
  queue.Put("download_complete");
}

std::string TextMember(const nlohmann::ordered_json& manifest, const char* name) {
  const auto found = manifest.find(name);
  if (found == manifest.end() || !found->is_string()) {
    throw std::runtime_error(fmt::format("release.json has no text member \"{}\"", name));
  }
  return found->get<std::string>();
}

// The name comes from the manifest, so it must not be able to leave the folder.
std::filesystem::path ArchivePath(const std::filesystem::path& folder, const std::string& url) {
  const std::string name = LastPathSegment(url);
  if (!IsPlainName(name) || !StaysInside(folder, Utf8Path(name))) {
    throw std::runtime_error(
        fmt::format("the download address names no file that can be stored safely: {}", url));
  }
  return folder / Utf8Path(name);
}

}  // namespace

void AutoUpdater::download() {
  const RunningFlag running(downloading_);
  if (!running.held()) {
    LOG_INFO("更新下载已在进行中，本次请求被忽略");
    return;
  }
  try {
    const std::optional<nlohmann::ordered_json> manifest = update_data();
    if (!manifest) throw std::runtime_error("no newer release has been announced");
    RunDownload(*manifest);
  } catch (const std::exception& e) {
    queue_->Put("error", fmt::format("更新失败: {}", e.what()));
  }
}

void AutoUpdater::RunDownload(const nlohmann::ordered_json& manifest) {
  const std::filesystem::path temp_folder = WorkPath(kUpdateTempFolder);
  std::filesystem::create_directories(temp_folder);
  const std::string url = TextMember(manifest, "download_url");
  const std::filesystem::path archive = ArchivePath(temp_folder, url);

  _download_bar_and_retry(url, archive);

  if (!_verify_md5(archive, TextMember(manifest, "md5"))) {
    queue_->Put("error", std::string("文件校验失败，请手动更新"));
    return;
  }
  // Files of an earlier attempt would be installed with this release.
  const std::filesystem::path unpacked = temp_folder / "unpacked";
  std::filesystem::remove_all(unpacked);
  std::filesystem::create_directories(unpacked);
  _extract_archive(archive, unpacked, options_.unpacked_size_cap);
  queue_->Put("restart_ready", _create_restart_script(UnpackFolderForScript()));
}

void AutoUpdater::_download_bar_and_retry(const std::string& url, const std::filesystem::path& archive) {
  for (int failures = 1;; ++failures) {
    try {
      TransferOnce(*queue_, url, archive, options_);
      return;
    } catch (const TransferError& e) {
      if (failures > kRetries) throw;
      if (dynamic_cast<const StallError*>(&e) != nullptr)
        queue_->Put("download_stalled", fmt::format("{}，正在重试 ({}/{})...", e.what(), failures, kRetries));
    }
    std::cout << fmt::format("下载中断，正在重试 ({}/{})...", failures, kRetries) << std::endl;
    options_.clock->Sleep(kRetryPauseSeconds);
  }
}

}  // namespace tarnell::update
