#pragma once
// Telling frames apart by their pixels, never by their buffers: a caller may
// draw into an image it has checked, or capture the same picture anew.
#include <cstdint>
#include <opencv2/core.hpp>

namespace tarnell::vision {

// A fast 64-bit hash of the size, type and pixel bytes. Equal images hash
// equal; different ones almost always differ, so a match still needs SameContent.
std::uint64_t ContentHash(const cv::Mat& image);

// Same size, type and bytes.
bool SameContent(const cv::Mat& a, const cv::Mat& b);

}  // namespace tarnell::vision
