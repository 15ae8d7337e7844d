#include "vision/spectrum_plans.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "vision/fft_wisdom.h"
#include "vision/spectrum_sum.h"

namespace tarnell::vision {

namespace {
// FFTW's planner is not thread-safe.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Measured plans run about twice as fast as estimated ones; measuring takes
// a second or two per size, once per machine thanks to the saved wisdom.
constexpr unsigned kPlanFlags = FFTW_MEASURE;
// A loaded machine must not stall the first check for long.
constexpr double kPlanSecondsLimit = 1.0;

fftwf_complex* Complex(float* p) { return reinterpret_cast<fftwf_complex*>(p); }

// FFTW transforms 64 points with one hard-coded step; lengths in between
// take several passes over strided data and lose what skipping the zero
// rows saves.
constexpr int kMaxFirstRows = 64;
constexpr double kPi = 3.14159265358979323846;

// Below this few rows skipping them is not worth a plan.
constexpr int kMinFirstRows = 16;

int FirstRows(int height) {
  int q = kMaxFirstRows;
  while (q >= kMinFirstRows && height % q != 0) q /= 2;
  return q >= kMinFirstRows && height / q >= 2 ? q : 0;
}

}  // namespace

void SpectrumBuffer::Free::operator()(float* p) const { fftwf_free(p); }

SpectrumBuffer::SpectrumBuffer(int rows, int stride)
    : data_(fftwf_alloc_real(static_cast<size_t>(rows) * 2 * stride)), rows_(rows), stride_(stride) {
  if (!data_) throw std::bad_alloc();
}

// Rows are transformed in blocks of this many (one plan call each, which
// runs several times faster than row by row), the rest one by one.
constexpr int kRowBlock = 16;

struct SpectrumPlans::Plans {
  // One row and a block of rows, real -> half spectrum and back.
  fftwf_plan row = nullptr, row_block = nullptr, inverse_row = nullptr, inverse_row_block = nullptr;
  // A whole chunk and the last one, which may be narrower.
  std::array<fftwf_plan, 2> chunk{}, inverse_chunk{};
  // Chunks whose rows are zero from first_rows() on: height / first_rows()
  // transforms of first_rows() points, the rows of each interleaved in the
  // output. With their twiddles: factor n * r of row n's copy for output
  // rows r, r + P, r + 2P, ..., complex (re, im), copy after copy.
  std::array<fftwf_plan, 2> first_rows_chunk{};
  std::vector<float> twiddles;
};

SpectrumPlans::SpectrumPlans(cv::Size size)
    : size_(size), first_rows_(FirstRows(size.height)), plans_(std::make_unique<Plans>()) {
  const int h = size.height, w = size.width, stride = this->stride();
  SpectrumBuffer scratch = NewBuffer();
  float* real = scratch.data();
  Plans& p = *plans_;
  std::lock_guard lock(PlannerMutex());
  LoadWisdomOnce();
  fftwf_set_timelimit(kPlanSecondsLimit);
  for (const auto& [plan, inverse_plan, rows] :
       {std::tuple(&p.row, &p.inverse_row, 1), std::tuple(&p.row_block, &p.inverse_row_block, kRowBlock)}) {
    const int block = std::min(rows, h);
    *plan = fftwf_plan_many_dft_r2c(1, &w, block, real, nullptr, 1, 2 * stride, Complex(real), nullptr, 1,
                                    stride, kPlanFlags);
    *inverse_plan = fftwf_plan_many_dft_c2r(1, &w, block, Complex(real), nullptr, 1, stride, real, nullptr, 1,
                                            2 * stride, kPlanFlags);
  }
  bool planned = p.row && p.inverse_row && p.row_block && p.inverse_row_block;
  SpectrumBuffer chunk_scratch = NewChunkBuffer();
  fftwf_complex* chunk_data = Complex(chunk_scratch.data());
  for (int last = 0; last < 2; ++last) {
    const int howmany = ChunkColumns(last ? chunks() - 1 : 0).size();
    for (const auto& [plan, sign] :
         {std::pair(&p.chunk[last], FFTW_FORWARD), std::pair(&p.inverse_chunk[last], FFTW_BACKWARD)}) {
      *plan = fftwf_plan_many_dft(1, &h, howmany, chunk_data, nullptr, kChunkColumns, 1, chunk_data, nullptr,
                                  kChunkColumns, 1, sign, kPlanFlags);
      planned = planned && *plan;
    }
  }
  if (first_rows_) PlanFirstRows(chunk_scratch);
  SaveWisdom();
  if (!planned) {
    throw cv::Exception(cv::Error::StsError, "FFTW could not plan the transforms", __func__, __FILE__,
                        __LINE__);
  }
}

// X[P m + r] = sum over n < Q of (x[n] W^(n r)) e^(-2 pi i n m / Q), with
// W = e^(-2 pi i / height), Q = first_rows() and P = height / Q: the P copies
// of the first Q rows, each twiddled, transformed into rows r, r + P, ...
void SpectrumPlans::PlanFirstRows(SpectrumBuffer& output) {
  const int h = size_.height, q = first_rows_, copies = h / q;
  Plans& p = *plans_;
  SpectrumBuffer input = NewChunkBuffer();
  for (int last = 0; last < 2; ++last) {
    const int columns = ChunkColumns(last ? chunks() - 1 : 0).size();
    const fftwf_iodim length{q, kChunkColumns, kChunkColumns * copies};
    const std::array<fftwf_iodim, 2> many{fftwf_iodim{columns, 1, 1},
                                          fftwf_iodim{copies, kChunkColumns * q, kChunkColumns}};
    p.first_rows_chunk[last] = fftwf_plan_guru_dft(1, &length, 2, many.data(), Complex(input.data()),
                                                   Complex(output.data()), FFTW_FORWARD, kPlanFlags);
  }
  if (!p.first_rows_chunk[0] || !p.first_rows_chunk[1]) {
    // Not an error: the whole transform still serves.
    for (fftwf_plan& plan : p.first_rows_chunk) {
      if (plan) fftwf_destroy_plan(plan);
      plan = nullptr;
    }
    first_rows_ = 0;
    return;
  }
  p.twiddles.resize(2 * static_cast<size_t>(h));
  for (int r = 0; r < copies; ++r) {
    for (int n = 0; n < q; ++n) {
      const double angle = -2 * kPi * static_cast<double>(n) * r / h;
      p.twiddles[2 * (r * q + n)] = static_cast<float>(std::cos(angle));
      p.twiddles[2 * (r * q + n) + 1] = static_cast<float>(std::sin(angle));
    }
  }
}

SpectrumPlans::~SpectrumPlans() {
  std::lock_guard lock(PlannerMutex());
  const Plans& p = *plans_;
  for (fftwf_plan plan : {p.row, p.row_block, p.inverse_row, p.inverse_row_block}) {
    if (plan) fftwf_destroy_plan(plan);
  }
  for (fftwf_plan plan : {p.chunk[0], p.chunk[1], p.inverse_chunk[0], p.inverse_chunk[1],
                          p.first_rows_chunk[0], p.first_rows_chunk[1]}) {
    if (plan) fftwf_destroy_plan(plan);
  }
}

std::shared_ptr<const SpectrumPlans> SpectrumPlans::For(cv::Size size) {
  static std::mutex mutex;
  static std::map<std::tuple<int, int>, std::shared_ptr<const SpectrumPlans>> plans;
  std::lock_guard lock(mutex);
  auto& entry = plans[{size.width, size.height}];
  if (!entry) entry.reset(new SpectrumPlans(size));
  return entry;
}

void SpectrumPlans::ForwardRows(SpectrumBuffer& buffer, cv::Range rows) const {
  int y = rows.start;
  for (; y + kRowBlock <= rows.end; y += kRowBlock) {
    fftwf_execute_dft_r2c(plans_->row_block, buffer.Row(y), Complex(buffer.Row(y)));
  }
  for (; y < rows.end; ++y) fftwf_execute_dft_r2c(plans_->row, buffer.Row(y), Complex(buffer.Row(y)));
}

void SpectrumPlans::ForwardChunk(float* rows, int chunk) const {
  fftwf_execute_dft(plans_->chunk[chunk == chunks() - 1], Complex(rows), Complex(rows));
}

void SpectrumPlans::ForwardChunkOfFirstRows(const float* from, std::ptrdiff_t from_stride, int rows,
                                            int chunk, float* scratch, float* to) const {
  const int q = first_rows_, copies = size_.height / q;
  const int floats = 2 * ChunkColumns(chunk).size();
  TwiddleCopies(from, from_stride, rows, floats, plans_->twiddles.data(), q, copies, scratch);
  fftwf_execute_dft(plans_->first_rows_chunk[chunk == chunks() - 1], Complex(scratch), Complex(to));
}

void SpectrumPlans::InverseChunk(float* rows, int chunk) const {
  fftwf_execute_dft(plans_->inverse_chunk[chunk == chunks() - 1], Complex(rows), Complex(rows));
}

void SpectrumPlans::InverseRows(SpectrumBuffer& buffer, cv::Range rows) const {
  int y = rows.start;
  for (; y + kRowBlock <= rows.end; y += kRowBlock) {
    fftwf_execute_dft_c2r(plans_->inverse_row_block, Complex(buffer.Row(y)), buffer.Row(y));
  }
  for (; y < rows.end; ++y) fftwf_execute_dft_c2r(plans_->inverse_row, Complex(buffer.Row(y)), buffer.Row(y));
}

}  // namespace tarnell::vision
