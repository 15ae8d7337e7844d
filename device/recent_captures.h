#pragma once
// The newest frames the run's captures gave, for a dump after a restart or a
// failed run. The frames share their pixels with what the engine got: the
// engine never draws into a capture, so keeping one costs no copy.
#include <cstddef>
#include <deque>
#include <vector>

#include <opencv2/core.hpp>

namespace tarnell::device {

class RecentCaptures {
 public:
  explicit RecentCaptures(std::size_t capacity) : capacity_(capacity) {}

  void Keep(const cv::Mat& frame) {
    frames_.push_back(frame);
    if (frames_.size() > capacity_) frames_.pop_front();
  }
  // Oldest first.
  std::vector<cv::Mat> Frames() const { return {frames_.begin(), frames_.end()}; }

 private:
  std::size_t capacity_;
  std::deque<cv::Mat> frames_;
};

}  // namespace tarnell::device
