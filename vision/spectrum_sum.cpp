#include "vision/spectrum_sum.h"

namespace tarnell::vision {

void SumOfConjugateProducts(const std::array<const SpectrumBuffer*, 3>& a,
                            const std::array<const SpectrumBuffer*, 3>& b, int width, float scale,
                            SpectrumBuffer& out, cv::Range rows) {
  for (int y = rows.start; y < rows.end; ++y) {
    const float *a0 = a[0]->Row(y), *a1 = a[1]->Row(y), *a2 = a[2]->Row(y);
    const float *b0 = b[0]->Row(y), *b1 = b[1]->Row(y), *b2 = b[2]->Row(y);
    float* o = out.Row(y);
    for (int j = 0; j < 2 * width; j += 2) {
      const float re = a0[j] * b0[j] + a0[j + 1] * b0[j + 1] + a1[j] * b1[j] + a1[j + 1] * b1[j + 1] +
                       a2[j] * b2[j] + a2[j + 1] * b2[j + 1];
      const float im = a0[j + 1] * b0[j] - a0[j] * b0[j + 1] + a1[j + 1] * b1[j] - a1[j] * b1[j + 1] +
                       a2[j + 1] * b2[j] - a2[j] * b2[j + 1];
      o[j] = re * scale;
      o[j + 1] = im * scale;
    }
  }
}

}  // namespace tarnell::vision
