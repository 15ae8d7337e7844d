#pragma once
// What the template tool does with a frame and the template files, without
// any window: the best placement of a template file, and a template cut out
// of the frame.
#include <filesystem>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "common/geometry.h"

namespace tarnell::panel {

struct TemplateScore {
  double score = 0;         // TM_CCOEFF_NORMED over the whole frame, as the program's check computes it
  cv::Rect area;            // the best placement
  common::Position centre;  // where the check would tap: half sizes rounded down
};

// <name>.png in that images folder, exactly as named ("/" in a name is a
// sub-folder): where the tool saves a template. Absent for a name that leads
// out of the folder.
std::optional<std::filesystem::path> TemplatePath(const std::filesystem::path& images_folder,
                                                  const std::string& name);
// The file the program reads for a name: as named, else one differing only
// in letter case; absent when there is neither.
std::optional<std::filesystem::path> TemplateFileIn(const std::filesystem::path& images_folder,
                                                    const std::string& name);

// Absent when the file cannot be read or the template does not fit the frame.
std::optional<TemplateScore> ScoreTemplate(const cv::Mat& frame, const std::filesystem::path& file);

// Writes exactly the frame's pixels of `area` (clipped to the frame) as a PNG,
// creating the folders on the way. False when nothing of it lies in the frame
// or the file could not be written.
bool SaveTemplateCrop(const cv::Mat& frame, const cv::Rect& area, const std::filesystem::path& file);

}  // namespace tarnell::panel
