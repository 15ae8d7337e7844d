#pragma once
// Real 2-D transforms of one image size with FFTW (single precision), in
// place. Planned once per size by measurement (kept as wisdom across runs)
// and shared by every thread: FFTW runs a plan on new arrays thread-safely,
// only planning is serialised.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <opencv2/core.hpp>

namespace tarnell::vision {

// `rows` rows of `stride` complex values (interleaved re, im floats), every
// row 32-byte aligned. Holds either a real image (rows of 2 * stride floats)
// or its half spectrum: the in-place layout of a real transform.
class SpectrumBuffer {
 public:
  SpectrumBuffer() = default;
  SpectrumBuffer(int rows, int stride);
  float* Row(int row) { return data_.get() + static_cast<std::ptrdiff_t>(row) * 2 * stride_; }
  const float* Row(int row) const { return data_.get() + static_cast<std::ptrdiff_t>(row) * 2 * stride_; }
  float* data() { return data_.get(); }
  int rows() const { return rows_; }
  int stride() const { return stride_; }

 private:
  struct Free {
    void operator()(float* p) const;
  };
  std::unique_ptr<float, Free> data_;
  int rows_ = 0, stride_ = 0;
};

// A 2-D transform is a transform of every row, then of every column of the
// half spectrum. The steps are offered one by one so that callers can skip
// rows that are zero or not needed, and run parts on several threads.
//
// Columns are taken a chunk of a few at a time, laid out on their own (rows
// of kChunkColumns complex values, one after the other): a chunk's data then
// stay in a core's cache from one step to the next, and a pass over a chunk
// reads memory in order instead of a few values from every row of a buffer.
class SpectrumPlans {
 public:
  static constexpr int kChunkColumns = 8;

  // The plans of an image size; kept for the process's lifetime. Throws
  // cv::Exception when FFTW cannot plan.
  static std::shared_ptr<const SpectrumPlans> For(cv::Size size);
  ~SpectrumPlans();

  cv::Size size() const { return size_; }
  // Complex values of a spectrum row that carry data (width / 2 + 1).
  int spectrum_width() const { return size_.width / 2 + 1; }
  // Complex values per buffer row: a multiple of four, for aligned rows.
  int stride() const { return (size_.width / 2 + 1 + 3) / 4 * 4; }
  // A buffer this size's transforms work on, row by row.
  SpectrumBuffer NewBuffer() const { return SpectrumBuffer(size_.height, stride()); }

  int chunks() const { return (spectrum_width() + kChunkColumns - 1) / kChunkColumns; }
  cv::Range ChunkColumns(int chunk) const {
    return {chunk * kChunkColumns, std::min((chunk + 1) * kChunkColumns, spectrum_width())};
  }
  // One chunk's columns on their own.
  SpectrumBuffer NewChunkBuffer() const { return SpectrumBuffer(size_.height, kChunkColumns); }
  // The first row of chunk `chunk` in a whole half spectrum kept chunk after
  // chunk: chunks() * height rows of kChunkColumns complex values.
  float* Chunk(SpectrumBuffer& chunked, int chunk) const { return chunked.Row(chunk * size_.height); }
  const float* Chunk(const SpectrumBuffer& chunked, int chunk) const {
    return chunked.Row(chunk * size_.height);
  }

  // Rows a chunk's columns may have before the rest is zero for
  // ForwardChunkOfFirstRows to skip the rest: a power of two dividing the
  // height (0 when this size has none).
  int first_rows() const { return first_rows_; }
  // The forward transform of chunk `chunk`'s columns whose first `rows` rows
  // (at most first_rows()) are those of `from`, `from_stride` floats apart,
  // and all others zero, into `to`. Instead of the whole transform, one of
  // first_rows() points per output row class, each on a twiddled copy of the
  // rows in `scratch` (a chunk buffer): a template a few dozen rows high
  // transforms about three times faster.
  void ForwardChunkOfFirstRows(const float* from, std::ptrdiff_t from_stride, int rows, int chunk,
                               float* scratch, float* to) const;

  // Real rows -> their half spectra, in place in a row by row buffer.
  void ForwardRows(SpectrumBuffer& buffer, cv::Range rows) const;
  // Chunk `chunk`'s columns, laid out on their own from `rows`, forward and
  // back (unscaled: times the height).
  void ForwardChunk(float* rows, int chunk) const;
  void InverseChunk(float* rows, int chunk) const;
  // Half spectra of rows -> real rows, unscaled (times the width).
  void InverseRows(SpectrumBuffer& buffer, cv::Range rows) const;

 private:
  struct Plans;
  explicit SpectrumPlans(cv::Size size);
  void PlanFirstRows(SpectrumBuffer& output);
  cv::Size size_;
  int first_rows_ = 0;
  std::unique_ptr<Plans> plans_;
};

}  // namespace tarnell::vision
