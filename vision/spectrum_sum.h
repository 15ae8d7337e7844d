#pragma once
// Arithmetic on chunks of spectra, in loops that vectorise.
#include <cstddef>

namespace tarnell::vision {

// The spectrum of the summed channel correlations, scale * sum over the three
// channels of a[c] * conj(b[c]), added channel by channel so that b's three
// spectra never have to exist at once. The result is bit for bit the one sum
// over the six products taken left to right.

// out = (a * conj(b)) * scale when `start`, else (out + a * conj(b)) * scale,
// over `rows` rows of a chunk (rows of SpectrumPlans::kChunkColumns complex
// values), the first `columns` values of each. A scale of 1 leaves the sum as
// it is.
void AddConjugateProduct(const float* a, const float* b, int rows, int columns, bool start, float scale,
                         float* out);

// `copies` copies of `rows` rows of `floats` floats (complex values) of
// `from`, `from_stride` floats apart, each `q` rows long in `out` (a chunk,
// zero from `rows` on): row n of copy r times twiddles[r * q + n] (complex).
void TwiddleCopies(const float* from, std::ptrdiff_t from_stride, int rows, int floats, const float* twiddles,
                   int q, int copies, float* out);

}  // namespace tarnell::vision
