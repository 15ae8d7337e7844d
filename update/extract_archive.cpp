/*
 * Unpacks a zip archive through libzip, entry by entry, into a target folder. Each name must pass
 * SafeEntryPath and StaysInside before anything is created for it; folder entries become
 * directories and the others go through ExtractFile. Errors in the archive or on disk throw, and
 * entries written before the failure stay in the target, so the caller must then treat it as
 * incomplete.
 */
#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "common/log.h"
#include "common/utf8_path.h"
#include "update/auto_updater.h"
#include "update/safe_names.h"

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

void ExtractFile(zip_t* archive, zip_uint64_t index, const std::filesystem::path& destination) {
  const std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
  if (!entry) throw std::runtime_error(ZipErrorText(archive));
  // An archive may list a file without an entry for its folder.
  std::filesystem::create_directories(destination.parent_path());
  std::ofstream output(destination, std::ios::binary | std::ios::trunc);
  if (!output) throw std::runtime_error(fmt::format("cannot write {}", PathUtf8(destination)));
  std::array<char, 65536> buffer{};
  for (;;) {
    const zip_int64_t count = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (count < 0) throw std::runtime_error(zip_file_strerror(entry.get()));
    if (count == 0) break;
    output.write(buffer.data(), static_cast<std::streamsize>(count));
  }
  // Closing flushes the last buffered bytes, so the test after it catches failures of the earlier
  // writes and of this flush.
  output.close();
  if (!output) throw std::runtime_error(fmt::format("cannot write {}", PathUtf8(destination)));
}

}  // namespace

void AutoUpdater::_extract_archive(const std::filesystem::path& archive,
                                   const std::filesystem::path& target) {
  if (!HasZipExtension(archive)) {
    throw std::runtime_error(fmt::format("不支持的压缩格式: {}", PathUtf8(archive.extension())));
  }
  int error_code = 0;
  const std::unique_ptr<zip_t, ZipCloser> zip(zip_open(PathUtf8(archive).c_str(), ZIP_RDONLY, &error_code));
  if (!zip) {
    // After a failed open there is no archive to ask, so the text is built from the error code.
    zip_error_t error;
    zip_error_init_with_code(&error, error_code);
    const std::string text = fmt::format("{}: {}", PathUtf8(archive), zip_error_strerror(&error));
    zip_error_fini(&error);
    throw std::runtime_error(text);
  }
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
    // A trailing slash marks a folder entry, which holds no data to extract.
    if (text.ends_with('/') || text.ends_with('\\')) {
      std::filesystem::create_directories(target / *place);
    } else {
      ExtractFile(zip.get(), index, target / *place);
    }
  }
}

}  // namespace tarnell::update
