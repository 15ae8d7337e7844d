#pragma once
// A resource base in a fresh temporary folder, with templates written as PNG
// files under resources/images/, for tests that go through CheckIf by name.
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <string>
#include <system_error>

#include "common/resource_path.h"

namespace tarnell::tests {

class TemplateFolder {
 public:
  TemplateFolder() : old_base_(common::ResourceBase()) {
    std::random_device seed;
    base_ = std::filesystem::temp_directory_path() /
            ("tarnell-vision-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(base_ / "resources" / "images");
    common::SetResourceBase(base_);
  }
  ~TemplateFolder() {
    common::SetResourceBase(old_base_);
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  TemplateFolder(const TemplateFolder&) = delete;
  TemplateFolder& operator=(const TemplateFolder&) = delete;

  // Writes resources/images/<name>.png; `name` may hold sub-folders.
  std::filesystem::path Write(const std::string& name, const cv::Mat& image) const {
    const auto file = base_ / "resources" / "images" / (name + ".png");
    std::filesystem::create_directories(file.parent_path());
    cv::imwrite(file.string(), image);
    return file;
  }
  const std::filesystem::path& base() const { return base_; }

 private:
  std::filesystem::path old_base_;
  std::filesystem::path base_;
};

}  // namespace tarnell::tests
