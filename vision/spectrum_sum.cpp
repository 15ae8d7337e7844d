#include "vision/spectrum_sum.h"

namespace tarnell::vision {

// Both steps add in the order of the single sum
//   re = a0r b0r + a0i b0i + a1r b1r + a1i b1i + a2r b2r + a2i b2i
//   im = a0i b0r - a0r b0i + a1i b1r - a1r b1i + a2i b2r - a2r b2i,
// the first four terms in the first step, kept as the float the sum had.
void StartConjugateProducts(const SpectrumBuffer& a0, const SpectrumBuffer& a1, const SpectrumBuffer& b0,
                            const SpectrumBuffer& b1, int width, SpectrumBuffer& out, cv::Range rows) {
  for (int y = rows.start; y < rows.end; ++y) {
    const float *p0 = a0.Row(y), *p1 = a1.Row(y), *q0 = b0.Row(y), *q1 = b1.Row(y);
    float* o = out.Row(y);
    for (int j = 0; j < 2 * width; j += 2) {
      const float re = p0[j] * q0[j] + p0[j + 1] * q0[j + 1] + p1[j] * q1[j] + p1[j + 1] * q1[j + 1];
      const float im = p0[j + 1] * q0[j] - p0[j] * q0[j + 1] + p1[j + 1] * q1[j] - p1[j] * q1[j + 1];
      o[j] = re;
      o[j + 1] = im;
    }
  }
}

void FinishConjugateProducts(const SpectrumBuffer& a2, const SpectrumBuffer& b2, int width, float scale,
                             SpectrumBuffer& out, cv::Range rows) {
  for (int y = rows.start; y < rows.end; ++y) {
    const float *p2 = a2.Row(y), *q2 = b2.Row(y);
    float* o = out.Row(y);
    for (int j = 0; j < 2 * width; j += 2) {
      const float re = o[j] + p2[j] * q2[j] + p2[j + 1] * q2[j + 1];
      const float im = o[j + 1] + p2[j + 1] * q2[j] - p2[j] * q2[j + 1];
      o[j] = re * scale;
      o[j + 1] = im * scale;
    }
  }
}

}  // namespace tarnell::vision
