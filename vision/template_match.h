#pragma once
// Template matching on screen captures: TM_CCOEFF_NORMED, one threshold (0.8)
// for every template, optional region list (window plus exclusions).
#include <filesystem>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "common/geometry.h"

namespace tarnell::vision {

// Acceptance threshold of every template check.
inline constexpr double kMatchThreshold = 0.8;

// Reads a file as an 8-bit 3-channel BGR image (alpha dropped, grey expanded).
// Absent (with an ERROR line) when the file is missing or cannot be decoded.
std::optional<cv::Mat> LoadImage(const std::filesystem::path& path);
// As LoadImage, without the line.
std::optional<cv::Mat> DecodeImageFile(const std::filesystem::path& path);

// "spellskill/defend" -> resources/images/spellskill/defend.png. When the exact
// file is missing, folder and file names are matched ignoring letter case.
// Decoded images are cached and re-read when the file's time or size changes;
// the caller gets its own copy.
std::optional<cv::Mat> LoadTemplateImage(const std::string& shortPathOfTarget);

// Centre of the best match (half sizes rounded down) when its score is at
// least 0.8, else absent. An empty screen image or a missing template is
// logged and gives absent. The caller's image is never changed.
std::optional<common::Position> CheckIf(const cv::Mat& screenImage, const std::string& shortPathOfTarget,
                                        const std::optional<common::RegionList>& roi = std::nullopt,
                                        bool outputMatchResult = false);

// A new image with blue*b, green*g, red*r, clipped to 0..255, fraction dropped.
cv::Mat WrapImage(const cv::Mat& image, double r, double g, double b);

}  // namespace tarnell::vision
