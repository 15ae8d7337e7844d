#pragma once
// Sum over the three channels of one half spectrum times the conjugate of
// another: the spectrum of the summed channel correlations.
#include <array>

#include "vision/spectrum_plans.h"

namespace tarnell::vision {

// out = scale * sum_c a[c] * conj(b[c]) over the first `width` complex values
// of the rows in `rows`; `out` may be one of b's buffers (each value is read
// before it is written).
void SumOfConjugateProducts(const std::array<const SpectrumBuffer*, 3>& a,
                            const std::array<const SpectrumBuffer*, 3>& b, int width, float scale,
                            SpectrumBuffer& out, cv::Range rows);

}  // namespace tarnell::vision
