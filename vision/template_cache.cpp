/*
 * Keeps decoded templates in one map keyed by path and hands out shared pointers to them. A name
 * is checked, turned into a path, and the file's time and size then decide between the stored
 * image and a new decode. The map is touched only under the mutex.
 */
#include "vision/template_cache.h"

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <system_error>

#include "common/log.h"
#include "common/template_name.h"
#include "vision/template_file.h"
#include "vision/template_match.h"

namespace tarnell::vision {
using namespace tarnell::common;

namespace fs = std::filesystem;

namespace {
struct Entry {
  fs::file_time_type time;
  std::uintmax_t size = 0;
  std::shared_ptr<const CachedTemplate> decoded;
};

std::mutex cache_mutex;
std::map<fs::path, Entry> cache;
}  // namespace

std::shared_ptr<const CachedTemplate> MakeCachedTemplate(cv::Mat image) {
  return std::make_shared<const CachedTemplate>(CachedTemplate{std::move(image)});
}

std::shared_ptr<const CachedTemplate> LoadCachedTemplate(const fs::path& file) {
  std::error_code time_ec, size_ec;
  // Read before decoding: if the file is replaced in between, the new pixels are stored under the
  // old time and size, so the next call sees a mismatch and reads again.
  const auto time = fs::last_write_time(file, time_ec);
  const auto size = fs::file_size(file, size_ec);
  const bool stat_ok = !time_ec && !size_ec;
  if (stat_ok) {
    std::lock_guard lock(cache_mutex);
    auto it = cache.find(file);
    if (it != cache.end() && it->second.time == time && it->second.size == size) return it->second.decoded;
  }
  // Decoded without the lock, so one slow file does not hold up other lookups. Two threads may
  // decode the same file; the later entry stays, and both pointers remain valid.
  auto image = LoadImage(file);
  std::lock_guard lock(cache_mutex);
  if (!image) {
    cache.erase(file);
    return nullptr;
  }
  auto decoded = MakeCachedTemplate(*image);
  if (stat_ok) cache[file] = Entry{time, size, decoded};
  return decoded;
}

std::shared_ptr<const CachedTemplate> LoadTemplate(const std::string& shortPathOfTarget) {
  if (!IsTemplateNameInside(shortPathOfTarget)) {
    LOG_ERROR(fmt::format("模板名\"{}\"指向resources/images之外, 不予读取.", shortPathOfTarget));
    return nullptr;
  }
  LOG_DEBUG(fmt::format("加载{}", shortPathOfTarget));
  return LoadCachedTemplate(TemplateFile(shortPathOfTarget));
}

}  // namespace tarnell::vision
