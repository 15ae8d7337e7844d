#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/log.h"
#include "common/utf8_path.h"
#include "update/auto_updater.h"
#include "update/byte_string.h"
#include "update/safe_names.h"
#include "update/user_file_names.h"

namespace tarnell::update {
using namespace tarnell::common;

namespace {

struct ZipCloser {
  // The archive is only read, so it is closed by discarding, which writes nothing back.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

bool HasZipExtension(const std::filesystem::path& archive) {
  std::string name = PathUtf8(archive);
  // Taking unsigned char keeps tolower defined for the bytes of non-ASCII names, which can be
  // negative as char.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.ends_with(".zip");
}

std::string ZipErrorText(zip_t* archive) { return zip_strerror(archive); }

[[noreturn]] void ThrowTooLarge(std::uint64_t limit) {
  throw std::runtime_error(fmt::format("压缩包解压后超过{}的上限，已停止解压，请手动更新",
                                       short_byte_string(static_cast<std::int64_t>(limit))));
}

// An entry to unpack and where it goes.
struct Placed {
  zip_uint64_t index;
  std::filesystem::path place;
  bool folder;
};

// `budget`: the bytes the remaining entries may still write; a size in the
// archive's directory can lie, so the bytes written are counted.
void ExtractFile(zip_t* archive, zip_uint64_t index, const std::filesystem::path& destination,
                 std::uint64_t& budget, std::uint64_t limit) {
  const std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
  if (!entry) throw std::runtime_error(ZipErrorText(archive));
  std::filesystem::create_directories(destination.parent_path());
  std::ofstream output(destination, std::ios::binary | std::ios::trunc);
  if (!output) throw std::runtime_error(fmt::format("cannot write {}", PathUtf8(destination)));
  std::array<char, 65536> buffer{};
  for (;;) {
    const zip_int64_t count = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (count < 0) throw std::runtime_error(zip_file_strerror(entry.get()));
    if (count == 0) break;
    if (static_cast<std::uint64_t>(count) > budget) ThrowTooLarge(limit);
    budget -= static_cast<std::uint64_t>(count);
    output.write(buffer.data(), static_cast<std::streamsize>(count));
  }
  output.close();
  if (!output) throw std::runtime_error(fmt::format("cannot write {}", PathUtf8(destination)));
}

}  // namespace

void AutoUpdater::_extract_archive(const std::filesystem::path& archive, const std::filesystem::path& target,
                                   std::uint64_t max_unpacked_bytes) {
  if (!HasZipExtension(archive)) {
    throw std::runtime_error(fmt::format("不支持的压缩格式: {}", PathUtf8(archive.extension())));
  }
  int error_code = 0;
  const std::unique_ptr<zip_t, ZipCloser> zip(zip_open(PathUtf8(archive).c_str(), ZIP_RDONLY, &error_code));
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, error_code);
    const std::string text = fmt::format("{}: {}", PathUtf8(archive), zip_error_strerror(&error));
    zip_error_fini(&error);
    throw std::runtime_error(text);
  }
  // Every entry is weighed before the first byte is written.
  std::vector<Placed> entries;
  std::uint64_t declared = 0;
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(zip.get(), index, ZIP_FL_ENC_GUESS);
    if (name == nullptr) throw std::runtime_error(ZipErrorText(zip.get()));
    const std::string text(name);
    const std::optional<std::filesystem::path> place = SafeEntryPath(text);
    if (!place || !StaysInside(target, *place)) {
      LOG_INFO(fmt::format("跳过压缩包中不安全的条目: {}", text));
      continue;
    }
    // The user's settings, history and logs, and the update's own files, are never replaced.
    if (IsUserFileName(PathUtf8(*place->begin()))) {
      LOG_INFO(fmt::format("跳过压缩包中的用户文件: {}", text));
      continue;
    }
    zip_stat_t stat;
    if (zip_stat_index(zip.get(), index, 0, &stat) != 0) throw std::runtime_error(ZipErrorText(zip.get()));
    if ((stat.valid & ZIP_STAT_SIZE) != 0) declared += stat.size;
    if (declared > max_unpacked_bytes) ThrowTooLarge(max_unpacked_bytes);
    entries.push_back({index, *place, text.ends_with('/') || text.ends_with('\\')});
  }
  std::uint64_t budget = max_unpacked_bytes;
  for (const Placed& entry : entries) {
    if (entry.folder) {
      std::filesystem::create_directories(target / entry.place);
    } else {
      ExtractFile(zip.get(), entry.index, target / entry.place, budget, max_unpacked_bytes);
    }
  }
}

}  // namespace tarnell::update
