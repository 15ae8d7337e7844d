#pragma once
// PNG without compression: rows unfiltered, deflate in stored blocks. A valid
// PNG that any decoder reads, written several times faster than libpng's
// level 0, which still tries every row filter; in-process captures need no
// small size, only speed.
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

// `bgr` is an 8-bit, 3-channel image in blue-green-red order.
std::vector<std::uint8_t> StoredPng(const cv::Mat& bgr);
