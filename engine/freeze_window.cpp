/*
 * Sums how much consecutive captures differ, holding one grey image that each append replaces.
 */
#include "engine/freeze_window.h"

#include "engine/grey_difference.h"

namespace tarnell::engine {

void FreezeWindow::Clear() {
  size_ = 0;
  newest_grey_.release();
  differences_.clear();
}

void FreezeWindow::Append(const cv::Mat& image, bool compare) {
  cv::Mat grey = Grey(image);
  // The first image has no predecessor, so ten compared images give nine differences.
  if (compare && size_ > 0) differences_.push_back(MeanGreyDifference(grey, newest_grey_));
  newest_grey_ = std::move(grey);
  ++size_;
}

double FreezeWindow::Sum() const {
  double sum = 0;
  for (const double difference : differences_) sum += difference;
  return sum;
}

}  // namespace tarnell::engine
