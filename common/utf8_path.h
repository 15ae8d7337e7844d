#pragma once
// Texts are UTF-8 everywhere; paths made from them must say so on Windows.
#include <filesystem>
#include <string>

namespace tarnell::common {

inline std::filesystem::path Utf8Path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string PathUtf8(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace tarnell::common
