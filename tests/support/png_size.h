#pragma once
// The size a PNG file's header gives, for tests that check what the program saved.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace tarnell::tests {

// Width and height of a PNG file, from its header; absent when it is none.
inline std::optional<std::pair<int, int>> PngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  if (std::string(reinterpret_cast<char*>(header + 1), 3) != "PNG") return std::nullopt;
  const auto be32 = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  return std::make_pair(be32(16), be32(20));
}

}  // namespace tarnell::tests
