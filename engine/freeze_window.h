#pragma once
// The frozen-screen detector's window of consecutive captures. Its verdict
// looks only at how much each image differs from the one before it, so the
// window keeps those differences and the newest image in grey, not every
// image (ten grey frames would hold 14 MB through a dungeon stay).
#include <cstddef>
#include <vector>

#include <opencv2/core.hpp>

namespace tarnell::engine {

class FreezeWindow {
 public:
  // Images appended since the window was last cleared.
  std::size_t size() const { return size_; }
  void Clear();
  // Appends `image` (colour or grey); with `compare`, first measures how
  // much it differs from the newest one.
  void Append(const cv::Mat& image, bool compare);
  // The differences measured, added up in the order of the images.
  double Sum() const;

 private:
  std::size_t size_ = 0;
  cv::Mat newest_grey_;
  std::vector<double> differences_;
};

}  // namespace tarnell::engine
