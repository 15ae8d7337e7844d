/*
 * Loads the settings file and saves it whole, with writers taking turns on one mutex.
 * SaveConfigToFile and SetOneVarInConfig take the lock, then go through SaveLocked to ReplaceFile,
 * which writes a temporary file, syncs it and renames it over the target. ReplaceFile reports
 * failure by throwing; SaveLocked logs that and gives false. KeepUnreadableConfig takes the same
 * lock to move a file aside. Loading takes no lock.
 */
#include "common/settings_file.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "common/file_open.h"
#include "common/load_json.h"
#include "common/log.h"
#include "common/utf8_path.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tarnell::common {

namespace fs = std::filesystem;

namespace {
std::mutex& FileMutex() {
  static std::mutex mutex;
  return mutex;
}

// On disk before it is renamed, so a power cut cannot leave an empty file behind.
bool SyncToDisk(std::FILE* stream) {
#ifdef _WIN32
  return _commit(_fileno(stream)) == 0;
#else
  return fsync(fileno(stream)) == 0;
#endif
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}

// Another program saving in the same folder at the same moment must not
// write into our half-made file, nor we into its.
fs::path TemporaryBeside(const fs::path& file) {
  // The process id separates programs and the counter separates saves: process 42 writes
  // config.json.42-0.tmp, then config.json.42-1.tmp.
  static std::atomic<unsigned> writes{0};
  return Utf8Path(fmt::format("{}.{}-{}.tmp", PathUtf8(file), ProcessId(), writes++));
}

// Renaming a new file over it would replace it whatever its own permissions say.
bool IsReadOnly(const fs::path& file) {
  // A missing file, or one whose status cannot be read, counts as writable, so a first save can go
  // ahead.
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  return !ec && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

void ReplaceFile(const fs::path& file, const std::string& text) {
  if (IsReadOnly(file))
    throw std::runtime_error(
        fmt::format("{}是只读文件, 更改未保存。要保存设置, 请去掉该文件的只读属性。", UserFileName(file)));
  const fs::path temporary = TemporaryBeside(file);
  std::FILE* stream = OpenForWriting(temporary);
  if (!stream) throw std::runtime_error(UserFileName(temporary) + ": " + std::strerror(errno));
  // Each step runs only if the one before succeeded: the C buffer must reach the system before a
  // sync can put it on disk.
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
                       std::fflush(stream) == 0 && SyncToDisk(stream);
  // Kept now because fclose may change errno. The close runs after a failed write too, so the
  // handle is released before the file is removed.
  const int write_error = errno;
  const bool closed = std::fclose(stream) == 0;
  if (!written || !closed) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error(UserFileName(temporary) + ": " + std::strerror(written ? errno : write_error));
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw std::runtime_error(UserFileName(file) + ": " + ec.message());
  }
}

// The caller must already hold FileMutex, which is not recursive: calling SaveConfigToFile from
// SetOneVarInConfig would lock it twice.
bool SaveLocked(const nlohmann::ordered_json& config, const fs::path& file) {
  try {
    // The text is built before ReplaceFile starts, so a map that cannot be serialised touches
    // nothing on disk.
    ReplaceFile(file, ConfigFileText(config));
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("保存配置时发生错误: {}", e.what()));
    return false;
  }
  LOG_INFO("配置已保存。");
  return true;
}
}  // namespace

std::string ConfigFileText(const nlohmann::ordered_json& config) { return config.dump(4, ' ', false); }

nlohmann::ordered_json LoadConfigFromFile(const std::optional<fs::path>& path) {
  return LoadJson(path.value_or(UserFilePath(kConfigFile)));
}

bool SaveConfigToFile(const nlohmann::ordered_json& config, const fs::path& file) {
  std::lock_guard lock(FileMutex());
  return SaveLocked(config, file);
}

void SetOneVarInConfig(const std::string& key, const nlohmann::ordered_json& value, const fs::path& file) {
  // Held across both the read and the save; otherwise two threads setting different keys could
  // each start from the old map and one change would be lost.
  std::lock_guard lock(FileMutex());
  // A file the user must look at is kept as it is, not replaced by this one key.
  std::optional<nlohmann::ordered_json> config = TryLoadJson(file);
  if (!config || !config->is_object()) {
    LOG_ERROR(fmt::format("保存配置时发生错误: {}{}, {}未保存, 文件保持原样。请修正或删除该文件。",
                          UserFileName(file), config ? "不是JSON对象" : "无法读取", key));
    return;
  }
  (*config)[key] = value;
  SaveLocked(*config, file);
}

bool KeepUnreadableConfig(const fs::path& file) {
  std::lock_guard lock(FileMutex());
  if (IsReadOnly(file)) {
    LOG_ERROR(fmt::format("保存配置时发生错误: {}是只读文件, 保持原样, 设置未保存。", UserFileName(file)));
    return false;
  }
  std::error_code ec;
  fs::path kept = Utf8Path(PathUtf8(file) + ".bad");
  // symlink_status does not follow links, so a dangling link also counts as a taken name. With
  // .bad and .bad2 present, the loop stops at .bad3.
  for (int n = 2; fs::exists(fs::symlink_status(kept, ec)); ++n)
    kept = Utf8Path(fmt::format("{}.bad{}", PathUtf8(file), n));
  fs::rename(file, kept, ec);
  if (ec) {
    LOG_ERROR(fmt::format(
        "保存配置时发生错误: 无法将{}另存为{}: {}。为保留其内容, 设置未保存; 请修正或删除该文件。",
        UserFileName(file), UserFileName(kept), ec.message()));
    return false;
  }
  LOG_INFO(
      fmt::format("无法读取的{}已另存为{}, 原来的设置可从中找回。", UserFileName(file), UserFileName(kept)));
  return true;
}

}  // namespace tarnell::common
