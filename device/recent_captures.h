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
  // The oldest frame when the next one would push it out (else empty), taken
  // out so that the next capture can be made in its memory; PutBackOldest
  // returns it when it was not used.
  cv::Mat TakeOldestWhenFull() {
    if (frames_.size() < capacity_) return {};
    cv::Mat oldest = std::move(frames_.front());
    frames_.pop_front();
    return oldest;
  }
  void PutBackOldest(cv::Mat frame) { frames_.push_front(std::move(frame)); }
  // Oldest first.
  std::vector<cv::Mat> Frames() const { return {frames_.begin(), frames_.end()}; }

 private:
  std::size_t capacity_;
  std::deque<cv::Mat> frames_;
};

}  // namespace tarnell::device
