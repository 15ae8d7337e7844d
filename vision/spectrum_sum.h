#pragma once
// The spectrum of the summed channel correlations, scale * sum over the three
// channels of a[c] * conj(b[c]), made in two steps so that b's three spectra
// never have to exist at once. The result is bit for bit the one sum over
// the six products taken left to right.
#include "vision/spectrum_plans.h"

namespace tarnell::vision {

// out = a0 * conj(b0) + a1 * conj(b1), unscaled, over the first `width`
// complex values of the rows in `rows`; `out` may be b0 or b1 (each value is
// read before it is written).
void StartConjugateProducts(const SpectrumBuffer& a0, const SpectrumBuffer& a1, const SpectrumBuffer& b0,
                            const SpectrumBuffer& b1, int width, SpectrumBuffer& out, cv::Range rows);
// out = (out + a2 * conj(b2)) * scale over the same values.
void FinishConjugateProducts(const SpectrumBuffer& a2, const SpectrumBuffer& b2, int width, float scale,
                             SpectrumBuffer& out, cv::Range rows);

}  // namespace tarnell::vision
