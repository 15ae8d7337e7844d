#pragma once
// The spectrum of the summed channel correlations, scale * sum over the three
// channels of a[c] * conj(b[c]), added channel by channel so that b's three
// spectra never have to exist at once. The result is bit for bit the one sum
// over the six products taken left to right.
#include "vision/spectrum_plans.h"

namespace tarnell::vision {

// out = (a * conj(b)) * scale when `start`, else (out + a * conj(b)) * scale,
// over every row, `columns` complex values from column `first` of `a` and
// `out` and from column 0 of `b`. A scale of 1 leaves the sum as it is.
void AddConjugateProduct(const SpectrumBuffer& a, const SpectrumBuffer& b, bool start, float scale, int first,
                         int columns, SpectrumBuffer& out);

}  // namespace tarnell::vision
