#include "vision/spectrum_sum.h"

#include <algorithm>

#include "vision/spectrum_plans.h"

namespace tarnell::vision {

// The steps add in the order of the single sum
//   re = a0r b0r + a0i b0i + a1r b1r + a1i b1i + a2r b2r + a2i b2i
//   im = a0i b0r - a0r b0i + a1i b1r - a1r b1i + a2i b2r - a2r b2i,
// each partial sum kept as the float the sum had (0 + x and x * 1 are x).
void AddConjugateProduct(const float* __restrict a, const float* __restrict b, int rows, int columns,
                         bool start, float scale, float* __restrict out) {
  constexpr int kRow = 2 * SpectrumPlans::kChunkColumns;
  const int n = 2 * columns;
  for (int y = 0; y < rows; ++y, a += kRow, b += kRow, out += kRow) {
    for (int j = 0; j < n; j += 2) {
      const float re = (start ? 0.0f : out[j]) + a[j] * b[j] + a[j + 1] * b[j + 1];
      const float im = (start ? 0.0f : out[j + 1]) + a[j + 1] * b[j] - a[j] * b[j + 1];
      out[j] = re * scale;
      out[j + 1] = im * scale;
    }
  }
}

void TwiddleCopies(const float* __restrict from, std::ptrdiff_t from_stride, int rows, int floats,
                   const float* __restrict twiddles, int q, int copies, float* __restrict out) {
  constexpr int kRow = 2 * SpectrumPlans::kChunkColumns;
  for (int r = 0; r < copies; ++r) {
    const float* source = from;
    for (int n = 0; n < rows; ++n, source += from_stride, out += kRow) {
      const float c = twiddles[2 * (r * q + n)], d = twiddles[2 * (r * q + n) + 1];
      for (int j = 0; j < floats; j += 2) {
        const float re = source[j], im = source[j + 1];
        out[j] = re * c - im * d;
        out[j + 1] = re * d + im * c;
      }
    }
    for (int n = rows; n < q; ++n, out += kRow) std::fill_n(out, floats, 0.0f);
  }
}

}  // namespace tarnell::vision
