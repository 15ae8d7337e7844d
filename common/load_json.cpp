/*
 * Reads a JSON file into a value that keeps its member order and turns failures into an ERROR
 * record plus a fallback. TryLoadJson does the work: it tells a missing file from an unreadable
 * one, has ReadText fetch and check the bytes, and parses last. LoadJson flattens the absent
 * result to an empty object.
 */
#include "common/load_json.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/log.h"
#include "common/user_files_folder.h"
#include "common/utf8_path.h"

namespace tarnell::common {

namespace fs = std::filesystem;

namespace {
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of continuation bytes: 0xE4 >> 4 is 0xE, so two
    // more must follow.
    const int extra = lead < 0x80           ? 0
                      : (lead >> 5) == 0x6  ? 1
                      : (lead >> 4) == 0xE  ? 2
                      : (lead >> 3) == 0x1E ? 3
                                            : -1;
    // Guards the reads below: at the last byte size - i is 1, so a lead that wants one more fails
    // here.
    if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    i += extra + 1;
  }
  return true;
}

std::string ReadText(const fs::path& path) {
  // On Linux a directory can be opened for reading and fails only at the read, so it is refused
  // first.
  if (fs::is_directory(path))
    throw std::runtime_error(std::make_error_code(std::errc::is_a_directory).message());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::strerror(errno));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(std::make_error_code(std::errc::io_error).message());
  if (!IsUtf8(text)) throw std::runtime_error("文件不是有效的UTF-8文本");
  return text;
}
}  // namespace

std::optional<nlohmann::ordered_json> TryLoadJson(const fs::path& path) {
  try {
    std::error_code ec;
    // A folder that cannot be searched leaves it unknown whether the file is there.
    if (!fs::exists(path, ec)) {
      if (ec) throw std::runtime_error(ec.message());
      return nlohmann::ordered_json::object();
    }
    // An empty file is not valid JSON: unlike a missing one it ends as a parse error and an absent
    // result.
    return nlohmann::ordered_json::parse(ReadText(path));
  } catch (const nlohmann::json::parse_error&) {
    LOG_ERROR(fmt::format("错误: 无法解析 {}。将使用默认配置。", UserFileName(path)));
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("错误: 加载配置时发生错误: {}。将使用默认配置。", e.what()));
  }
  return std::nullopt;
}

nlohmann::ordered_json LoadJson(const fs::path& path) {
  return TryLoadJson(path).value_or(nlohmann::ordered_json::object());
}

}  // namespace tarnell::common
