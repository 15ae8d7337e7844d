#pragma once
// A file another process keeps appending to (a log), read a piece at a time:
// each Read takes only what was added since the last one.
#include <filesystem>
#include <string>

namespace tarnell::tests {

class GrowingFile {
 public:
  explicit GrowingFile(std::filesystem::path file) : file_(std::move(file)) {}

  // Everything the file holds so far; empty while it does not exist.
  const std::string& Read();
  const std::string& text() const { return text_; }
  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
  std::string text_;
};

}  // namespace tarnell::tests
