#include "vision/spectrum_sum.h"

namespace tarnell::vision {

// The steps add in the order of the single sum
//   re = a0r b0r + a0i b0i + a1r b1r + a1i b1i + a2r b2r + a2i b2i
//   im = a0i b0r - a0r b0i + a1i b1r - a1r b1i + a2i b2r - a2r b2i,
// each partial sum kept as the float the sum had (0 + x and x * 1 are x).
void AddConjugateProduct(const SpectrumBuffer& a, const SpectrumBuffer& b, bool start, float scale, int first,
                         int columns, SpectrumBuffer& out) {
  const int n = 2 * columns;
  for (int y = 0; y < out.rows(); ++y) {
    const float* p = a.Row(y) + 2 * first;
    const float* q = b.Row(y);
    float* o = out.Row(y) + 2 * first;
    for (int j = 0; j < n; j += 2) {
      const float re = (start ? 0.0f : o[j]) + p[j] * q[j] + p[j + 1] * q[j + 1];
      const float im = (start ? 0.0f : o[j + 1]) + p[j + 1] * q[j] - p[j] * q[j + 1];
      o[j] = re * scale;
      o[j + 1] = im * scale;
    }
  }
}

}  // namespace tarnell::vision
