#pragma once
// Decoded templates, shared between checks. An entry is re-read when its
// file's modification time or size changes, so a replaced file takes effect
// at the next check.
#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

namespace tarnell::vision {

struct CachedTemplate {
  cv::Mat image;  // 8UC3; never written after loading
};

// Wraps an image that did not come from a file.
std::shared_ptr<const CachedTemplate> MakeCachedTemplate(cv::Mat image);

// Thread-safe. Null when the file is missing or cannot be decoded (logged by LoadImage).
std::shared_ptr<const CachedTemplate> LoadCachedTemplate(const std::filesystem::path& file);

// The template of a name (logged at debug level as the check loads it); null,
// with an ERROR record, for a name that leads out of resources/images.
std::shared_ptr<const CachedTemplate> LoadTemplate(const std::string& shortPathOfTarget);

}  // namespace tarnell::vision
