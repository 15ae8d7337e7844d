/*
 * Reads a bounded JSON file and hands its text to ParseJsonText. ReadJsonFile throws on a fault
 * and treats a missing file as an empty object; TryLoadJson turns those exceptions into a log
 * record and an absent value, and LoadJson turns that absence into an empty object too.
 */
#include "common/load_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/log.h"
#include "common/user_files_folder.h"

namespace tarnell::common {

namespace fs = std::filesystem;

namespace {
// Checks the shape of the sequences: the lead byte tells how many continuation bytes must follow.
// 0xE5, for example, shifted right by 4 gives 0xE, so two more are expected.
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80           ? 0
                      : (lead >> 5) == 0x6  ? 1
                      : (lead >> 4) == 0xE  ? 2
                      : (lead >> 3) == 0x1E ? 3
                                            : -1;
    // A sequence cut off by the end fails here, before the loop below could index past the text:
    // with two bytes left and two extra needed, 2 <= 2.
    if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    i += extra + 1;
  }
  return true;
}

[[noreturn]] void Unreadable(const fs::path& path, const std::string& why) {
  throw std::runtime_error(fmt::format("无法读取 {}: {}", UserFileName(path), why));
}

// At most one byte beyond the limit, so the parse can tell a file too large
// without the whole of it in memory.
std::string ReadText(const fs::path& path, std::uintmax_t max_bytes) {
  if (fs::is_directory(path)) Unreadable(path, std::make_error_code(std::errc::is_a_directory).message());
  std::ifstream in(path, std::ios::binary);
  if (!in) Unreadable(path, std::strerror(errno));
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  // When the size cannot be told, the buffer takes the full limit plus one. A 10-byte file gets 11
  // bytes, and the unused one is trimmed after the read.
  std::string text(static_cast<std::size_t>((ec ? max_bytes : std::min(size, max_bytes)) + 1), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short read sets eof and fail, which is the normal case here, so only bad() counts as an
  // error.
  if (in.bad()) Unreadable(path, std::make_error_code(std::errc::io_error).message());
  text.resize(static_cast<std::size_t>(in.gcount()));
  // Text over the limit skips the check, because the cut may have split a character; ParseJsonText
  // then refuses it for its size.
  if (text.size() <= max_bytes && !IsUtf8(text)) Unreadable(path, "文件不是有效的UTF-8文本");
  return text;
}
}  // namespace

nlohmann::ordered_json ReadJsonFile(const fs::path& path, const JsonLimits& limits) {
  std::error_code ec;
  // A folder that cannot be searched leaves it unknown whether the file is there.
  if (!fs::exists(path, ec)) {
    if (ec) Unreadable(path, ec.message());
    return nlohmann::ordered_json::object();
  }
  return ParseJsonText(ReadText(path, limits.max_bytes), limits, UserFileName(path));
}

std::optional<nlohmann::ordered_json> TryLoadJson(const fs::path& path, const JsonLimits& limits) {
  try {
    return ReadJsonFile(path, limits);
  } catch (const JsonTextError& e) {
    // This handler must stay ahead of the general one, since JsonTextError is itself a
    // std::exception and its message already names the file and the fault.
    LOG_ERROR(fmt::format("错误: {}。将使用默认配置。", e.what()));
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("错误: 加载配置时发生错误: {}。将使用默认配置。", e.what()));
  }
  return std::nullopt;
}

nlohmann::ordered_json LoadJson(const fs::path& path, const JsonLimits& limits) {
  return TryLoadJson(path, limits).value_or(nlohmann::ordered_json::object());
}

}  // namespace tarnell::common
