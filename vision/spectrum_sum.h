#pragma once
// Sum over the three channels of one spectrum times the conjugate of another,
// in OpenCV's packed (CCS) layout of real 2-D transforms.
#include <array>
#include <opencv2/core.hpp>

// out = sum_c a[c] * conj(b[c]); same result as three mulSpectrums(..., conjB)
// calls added up, in one pass over memory. `out` is reused when its size fits.
void SumOfConjugateProducts(const std::array<cv::Mat, 3>& a, const std::array<cv::Mat, 3>& b, cv::Mat& out);
