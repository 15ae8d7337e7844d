#include "vision/spectrum_sum.h"

namespace {
// Odd sizes pack differently; they are rare enough to take OpenCV's own route.
void Generic(const std::array<cv::Mat, 3>& a, const std::array<cv::Mat, 3>& b, cv::Mat& out) {
  cv::Mat product;
  cv::mulSpectrums(a[0], b[0], out, 0, true);
  for (int c = 1; c < 3; ++c) {
    cv::mulSpectrums(a[c], b[c], product, 0, true);
    out += product;
  }
}

// A column holding a real transform packed vertically: real at the first row
// (and the last for an even height), (re, im) pairs on the rows between.
void PackedColumn(const std::array<cv::Mat, 3>& a, const std::array<cv::Mat, 3>& b, cv::Mat& out, int col) {
  const int rows = out.rows;
  auto at = [col](const cv::Mat& m, int row) { return m.ptr<float>(row)[col]; };
  float first = 0, last = 0;
  for (int c = 0; c < 3; ++c) {
    first += at(a[c], 0) * at(b[c], 0);
    last += at(a[c], rows - 1) * at(b[c], rows - 1);
  }
  out.ptr<float>(0)[col] = first;
  out.ptr<float>(rows - 1)[col] = last;
  for (int row = 1; row + 1 < rows; row += 2) {
    float re = 0, im = 0;
    for (int c = 0; c < 3; ++c) {
      const float ar = at(a[c], row), ai = at(a[c], row + 1), br = at(b[c], row), bi = at(b[c], row + 1);
      re += ar * br + ai * bi;
      im += ai * br - ar * bi;
    }
    out.ptr<float>(row)[col] = re;
    out.ptr<float>(row + 1)[col] = im;
  }
}
}  // namespace

void SumOfConjugateProducts(const std::array<cv::Mat, 3>& a, const std::array<cv::Mat, 3>& b, cv::Mat& out) {
  const int rows = a[0].rows, cols = a[0].cols;
  if (rows % 2 || cols % 2 || rows < 2 || cols < 2) return Generic(a, b, out);
  out.create(rows, cols, CV_32F);
  for (int row = 0; row < rows; ++row) {
    const float *a0 = a[0].ptr<float>(row), *a1 = a[1].ptr<float>(row), *a2 = a[2].ptr<float>(row);
    const float *b0 = b[0].ptr<float>(row), *b1 = b[1].ptr<float>(row), *b2 = b[2].ptr<float>(row);
    float* o = out.ptr<float>(row);
    for (int j = 1; j + 1 < cols; j += 2) {
      o[j] = a0[j] * b0[j] + a0[j + 1] * b0[j + 1] + a1[j] * b1[j] + a1[j + 1] * b1[j + 1] + a2[j] * b2[j] +
             a2[j + 1] * b2[j + 1];
      o[j + 1] = a0[j + 1] * b0[j] - a0[j] * b0[j + 1] + a1[j + 1] * b1[j] - a1[j] * b1[j + 1] +
                 a2[j + 1] * b2[j] - a2[j] * b2[j + 1];
    }
  }
  PackedColumn(a, b, out, 0);
  PackedColumn(a, b, out, cols - 1);
}
