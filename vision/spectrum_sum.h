#pragma once
// The spectrum of the summed channel correlations, scale * sum over the three
// channels of a[c] * conj(b[c]), added channel by channel so that b's three
// spectra never have to exist at once. The result is bit for bit the one sum
// over the six products taken left to right.

namespace tarnell::vision {

// out = (a * conj(b)) * scale when `start`, else (out + a * conj(b)) * scale,
// over `rows` rows of a chunk (rows of SpectrumPlans::kChunkColumns complex
// values), the first `columns` values of each. A scale of 1 leaves the sum as
// it is.
void AddConjugateProduct(const float* a, const float* b, int rows, int columns, bool start, float scale,
                         float* out);

}  // namespace tarnell::vision
