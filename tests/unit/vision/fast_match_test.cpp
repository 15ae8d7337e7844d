// The fast paths must give what the plain full-frame computation gives:
// found or not, the same place, the score to 1e-4.
#include "vision/fast_match.h"

#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/kit/reference_match.h"
#include "tests/kit/synthetic_screen.h"
#include "tests/support/case_names.h"
#include "vision/screen_match.h"
#include "vision/spectrum_plans.h"
#include "vision/spectrum_sum.h"

using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::tests;

namespace {
constexpr double kScoreTolerance = 1e-4;

// The place must be identical, and both scores must fall on the same side of 0.8. Scores of
// 0.79996 and 0.80003 are within the tolerance, yet they still fail the last check because a
// caller using that threshold would get opposite answers.
void ExpectSame(const MatchScore& fast, const ReferenceMatch& reference, const std::string& what) {
  EXPECT_EQ(fast.loc, reference.loc) << what;
  EXPECT_NEAR(fast.score, reference.score, kScoreTolerance) << what;
  EXPECT_EQ(fast.score >= 0.8, reference.score >= 0.8) << what;
}

struct SizeCase {
  cv::Size image;
  cv::Size templ;
};

// Whole frames and windows, even and odd sides (the half spectrum's last
// column differs), templates from tiny to wide.
const SizeCase kSizeCases[] = {
    {{900, 1600}, {21, 17}},  {{900, 1600}, {64, 64}},  {{700, 560}, {100, 90}}, {{600, 800}, {160, 41}},
    {{520, 610}, {200, 150}}, {{400, 900}, {300, 120}}, {{633, 701}, {45, 33}},
};

class SpectralVsReference : public testing::TestWithParam<SizeCase> {};

// Each size is tried with two screens and five templates: the exact cut, three noisy versions of
// it and one from an unrelated image. The generators are seeded from the sizes and the loop
// counter, so a failure can be repeated.
TEST_P(SpectralVsReference, ExactCopiesNoisyCopiesAndAbsentTemplates) {
  const SizeCase c = GetParam();
  std::mt19937 random(c.templ.area());
  for (unsigned seed = 1; seed <= 2; ++seed) {
    const cv::Mat screen = SyntheticScreen(c.image, seed * 7919 + c.templ.width);
    // The distribution's upper bound is inclusive, so the largest offset puts the cut flush with
    // the right or bottom edge and never beyond it.
    std::uniform_int_distribution<int> x(0, c.image.width - c.templ.width),
        y(0, c.image.height - c.templ.height);
    const cv::Mat cut = screen(cv::Rect(cv::Point(x(random), y(random)), c.templ)).clone();
    // An image of the template's own size from a different seed, so the screen holds no planted
    // copy and the best match is just the least bad placement. The fast path must still agree on
    // where that is.
    const cv::Mat elsewhere =
        SyntheticScreen(c.templ, seed + 1000)(cv::Rect(cv::Point(0, 0), c.templ)).clone();
    // Ratios around 0.75 put the best score near the 0.8 threshold.
    for (const cv::Mat& templ :
         {cut, Noisy(cut, 0.7, seed), Noisy(cut, 0.75, seed), Noisy(cut, 0.8, seed), elsewhere}) {
      const auto cached = MakeCachedTemplate(templ);
      ExpectSame(SpectralMatch(screen, *cached), ReferenceBest(screen, templ),
                 "seed " + std::to_string(seed));
    }
  }
}

// GoogleTest allows only letters, digits and underscores in these names and needs them unique, so
// the first case becomes 21x17_in_900x1600.
INSTANTIATE_TEST_SUITE_P(Sizes, SpectralVsReference, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           const SizeCase& c = info.param;
                           const auto side = [](cv::Size z) {
                             return std::to_string(z.width) + "x" + std::to_string(z.height);
                           };
                           return side(c.templ) + "_in_" + side(c.image);
                         });

// The products are checked against two references. A double-precision complex sum shows that the
// formula is right within rounding, and a single float expression fixes the exact bits that the
// chunked, channel-by-channel accumulation must reproduce.
TEST(ConjugateProducts, EqualTheComplexSumOverChannelsAndTheOneSumBitForBit) {
  for (const cv::Size size : {cv::Size(8, 6), cv::Size(900, 1600), cv::Size(7, 5)}) {
    const auto plans = SpectrumPlans::For(size);
    const int width = plans->spectrum_width();
    std::array<SpectrumBuffer, 3> a, b;
    std::mt19937 random(size.area());
    std::uniform_real_distribution<float> value(-100, 100);
    for (int c = 0; c < 3; ++c) {
      a[c] = plans->NewBuffer();
      b[c] = plans->NewBuffer();
      for (int y = 0; y < size.height; ++y) {
        // A row holds complex values as neighbouring real and imaginary floats, so it has 2 *
        // width of them.
        for (int j = 0; j < 2 * width; ++j) {
          a[c].Row(y)[j] = value(random);
          b[c].Row(y)[j] = value(random);
        }
      }
    }
    std::vector<std::complex<double>> expected;
    std::vector<float> one_sum;  // the six products in one float sum, left to right
    for (int y = 0; y < size.height; ++y) {
      const float *a0 = a[0].Row(y), *a1 = a[1].Row(y), *a2 = a[2].Row(y);
      const float *b0 = b[0].Row(y), *b1 = b[1].Row(y), *b2 = b[2].Row(y);
      for (int j = 0; j < width; ++j) {
        std::complex<double> sum = 0;
        for (int c = 0; c < 3; ++c) {
          const std::complex<double> av(a[c].Row(y)[2 * j], a[c].Row(y)[2 * j + 1]),
              bv(b[c].Row(y)[2 * j], b[c].Row(y)[2 * j + 1]);
          sum += av * std::conj(bv);
        }
        // The factor 0.5 covers the sum of all three channels and corresponds to the scale handed
        // over with the last channel below.
        expected.push_back(0.5 * sum);
        const int k = 2 * j;
        // This is a * conj(b) written out: the real part is ar * br + ai * bi and the imaginary
        // part ai * br - ar * bi. The order of the terms matters, because float addition isn't
        // associative and regrouping them could change the last bits that are compared below.
        const float re = a0[k] * b0[k] + a0[k + 1] * b0[k + 1] + a1[k] * b1[k] + a1[k + 1] * b1[k + 1] +
                         a2[k] * b2[k] + a2[k + 1] * b2[k + 1];
        const float im = a0[k + 1] * b0[k] - a0[k] * b0[k + 1] + a1[k + 1] * b1[k] - a1[k] * b1[k + 1] +
                         a2[k + 1] * b2[k] - a2[k] * b2[k + 1];
        one_sum.push_back(re * 0.5f);
        one_sum.push_back(im * 0.5f);
      }
    }
    // Chunk by chunk, each channel's chunk of both operands laid out on its own first.
    SpectrumBuffer out = plans->NewBuffer();
    // These three buffers are reused for every chunk. Only the first range.size() columns of a row
    // are filled and read back, which matters when a chunk is narrower than the buffer.
    SpectrumBuffer a_columns = plans->NewChunkBuffer(), b_columns = plans->NewChunkBuffer();
    SpectrumBuffer sum = plans->NewChunkBuffer();
    for (int chunk = 0; chunk < plans->chunks(); ++chunk) {
      const cv::Range range = plans->ChunkColumns(chunk);
      for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < size.height; ++y) {
          std::copy_n(a[c].Row(y) + 2 * range.start, 2 * range.size(), a_columns.Row(y));
          std::copy_n(b[c].Row(y) + 2 * range.start, 2 * range.size(), b_columns.Row(y));
        }
        // The flag is set for channel 0, which has to start the sum afresh; otherwise the previous
        // chunk's values would still be in it. The scale differs from 1 only on the last channel,
        // and the expected values need it to apply to the whole accumulated sum, not just to that
        // channel's product.
        AddConjugateProduct(a_columns.data(), b_columns.data(), size.height, range.size(), c == 0,
                            c == 2 ? 0.5f : 1.0f, sum.data());
      }
      for (int y = 0; y < size.height; ++y)
        std::copy_n(sum.Row(y), 2 * range.size(), out.Row(y) + 2 * range.start);
    }
    double worst = 0;
    int differing = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int j = 0; j < width; ++j) {
        // The expected values lie row after row without padding, one complex number per column.
        // The float reference has two entries for each of them, hence the 2 * at below.
        const std::size_t at = static_cast<std::size_t>(y) * width + j;
        const std::complex<double> got(out.Row(y)[2 * j], out.Row(y)[2 * j + 1]);
        worst = std::max(worst, std::abs(got - expected[at]));
        differing += out.Row(y)[2 * j] != one_sum[2 * at] || out.Row(y)[2 * j + 1] != one_sum[2 * at + 1];
      }
    }
    // Inputs reach 100 in size, so a component can reach 6 * 100 * 100 / 2 = 30000. The bound
    // leaves room for float rounding at that magnitude and little else.
    EXPECT_LE(worst, 1e-2) << size;
    EXPECT_EQ(differing, 0) << size;
  }
}

// A chunk's columns zero below their first rows: the transform that skips
// those rows gives the whole transform's values, every chunk (the last one
// narrower) and as many rows as it takes or fewer.
TEST(FirstRowsTransform, GivesTheWholeTransformOfColumnsZeroBelowTheirFirstRows) {
  // A first_rows of 0 stands for a size that has no row-skipping transform; for such a size only
  // that answer is checked.
  struct Case {
    cv::Size size;
    int first_rows;
  };
  for (const Case c : {Case{{900, 1600}, 64}, Case{{600, 800}, 32}, Case{{75, 48}, 16}, Case{{60, 50}, 0}}) {
    const auto plans = SpectrumPlans::For(c.size);
    ASSERT_EQ(plans->first_rows(), c.first_rows) << c.size;
    if (!c.first_rows) continue;
    std::mt19937 random(c.size.area());
    std::uniform_real_distribution<float> value(-100, 100);
    SpectrumBuffer rows = plans->NewBuffer();
    SpectrumBuffer whole = plans->NewChunkBuffer(), copies = plans->NewChunkBuffer(),
                   skipped = plans->NewChunkBuffer();
    // One row, just over half and the full number: for 64 these are 1, 33 and 64. The counts rise
    // and each pass refills its rows from the top, so no stale row is left below the ones in use.
    for (const int used : {1, c.first_rows / 2 + 1, c.first_rows}) {
      for (int y = 0; y < used; ++y) {
        for (int j = 0; j < 2 * plans->stride(); ++j) rows.Row(y)[j] = value(random);
      }
      double worst = 0, largest = 0;
      for (int chunk = 0; chunk < plans->chunks(); ++chunk) {
        const cv::Range range = plans->ChunkColumns(chunk);
        // ForwardChunk overwrites its input with the result, so the buffer has to be cleared for
        // every chunk. Without this the rows below the used ones would hold the last chunk's
        // output instead of zeros.
        std::fill_n(whole.data(), 2 * SpectrumPlans::kChunkColumns * c.size.height, 0.0f);
        for (int y = 0; y < used; ++y)
          std::copy_n(rows.Row(y) + 2 * range.start, 2 * range.size(), whole.Row(y));
        plans->ForwardChunk(whole.data(), chunk);
        // The input here is read straight from the full-width rows, starting at the chunk's first
        // column. The step between rows is given in floats, twice the stride in complex columns.
        plans->ForwardChunkOfFirstRows(rows.Row(0) + 2 * range.start, 2 * plans->stride(), used, chunk,
                                       copies.data(), skipped.data());
        // All rows are compared, not just the used ones, because a transform along the columns
        // spreads the first rows' values over the full height.
        for (int y = 0; y < c.size.height; ++y) {
          for (int j = 0; j < 2 * range.size(); ++j) {
            worst = std::max(worst, static_cast<double>(std::abs(skipped.Row(y)[j] - whole.Row(y)[j])));
            largest = std::max(largest, static_cast<double>(std::abs(whole.Row(y)[j])));
          }
        }
      }
      // The error is judged relative to the largest output, since the size of the values grows
      // with the number of rows that feed the transform.
      EXPECT_LE(worst, 1e-5 * largest) << c.size << ", " << used << " rows";
    }
  }
}

TEST(FastMatch, ManyScoresNearThresholdAgreeOnFoundOrNot) {
  const cv::Mat screen = SyntheticScreen({900, 1600}, 42);
  std::mt19937 random(5);
  // The ranges keep each cut inside the frame: at most 800 + 90 = 890 of 900 columns and 1500 + 90
  // = 1590 of 1600 rows.
  std::uniform_int_distribution<int> x(0, 800), y(0, 1500), side(30, 90);
  std::uniform_real_distribution<double> ratio(0.7, 0.8);
  int found = 0, not_found = 0;
  for (unsigned i = 0; i < 12; ++i) {
    const cv::Mat cut = screen(cv::Rect(x(random), y(random), side(random), side(random))).clone();
    const cv::Mat templ = Noisy(cut, ratio(random), i);
    const auto cached = MakeCachedTemplate(templ);
    const ReferenceMatch reference = ReferenceBest(screen, templ);
    ExpectSame(FastMatch(screen, *cached), reference, "case " + std::to_string(i));
    (reference.score >= 0.8 ? found : not_found)++;
  }
  // The table must straddle the threshold to mean anything.
  EXPECT_GT(found, 0);
  EXPECT_GT(not_found, 0);
}

// Many templates checked round after round on one image: the frame's
// spectra and the buffers kept from check to check must never leak one
// template's result into the next.
TEST(FastMatch, ManyTemplatesRoundAfterRoundOnOneImage) {
  const cv::Mat screen = SyntheticScreen({640, 640}, 77);
  std::mt19937 random(9);
  // The largest offset and side together give 520 + 120 = 640, exactly the side of the image.
  std::uniform_int_distribution<int> x(0, 520), y(0, 520), side(24, 120);
  struct Case {
    std::shared_ptr<const CachedTemplate> templ;
    ReferenceMatch reference;
  };
  std::vector<Case> cases;
  for (unsigned i = 0; i < 20; ++i) {
    const cv::Mat cut = screen(cv::Rect(x(random), y(random), side(random), side(random))).clone();
    const cv::Mat templ = Noisy(cut, 0.5, i);
    // The reference is computed once per template, which holds for all rounds because the screen
    // never changes in this test.
    cases.push_back({MakeCachedTemplate(templ), ReferenceBest(screen, templ)});
  }
  // The first half, then the second half long enough to push the first out.
  const struct {
    // The range is half open, so the phases use templates 0..9 and 10..19: 30 checks, then 80.
    size_t first, last;
    int rounds;
  } phases[] = {{0, 10, 3}, {10, 20, 8}};
  for (const auto& phase : phases) {
    for (int round = 0; round < phase.rounds; ++round) {
      for (size_t i = phase.first; i < phase.last; ++i) {
        ExpectSame(FastMatch(screen, *cases[i].templ), cases[i].reference,
                   "round " + std::to_string(round) + " template " + std::to_string(i));
      }
    }
  }
}

TEST(FastMatch, SeesAChangeMadeInPlaceToTheSameImage) {
  cv::Mat screen = SyntheticScreen({900, 1600}, 3);
  // The clone is essential: a plain crop shares the screen's pixels and would turn black along
  // with them below.
  const cv::Mat templ = screen(cv::Rect(100, 100, 50, 40)).clone();
  const auto cached = MakeCachedTemplate(templ);
  ASSERT_EQ(FastMatch(screen, *cached).loc, cv::Point(100, 100));
  // The Mat and its pixel address stay the same while the content moves, so anything remembered by
  // address alone would still report (100, 100). The old place is blacked out so that the copy at
  // (600, 1200) is the only exact match left.
  screen(cv::Rect(100, 100, 50, 40)).setTo(cv::Scalar::all(0));
  templ.copyTo(screen(cv::Rect(600, 1200, 50, 40)));
  ExpectSame(FastMatch(screen, *cached), ReferenceBest(screen, templ), "after the change");
}

// Checks of one size on one frame share the scan's per-placement terms: a
// size in between, a frame changed in place and flat windows (black and
// grey areas, whose placements score 0) must not lead any of them astray.
TEST(FastMatch, ChecksSharingATemplateSizeOnOneFrame) {
  cv::Mat screen = SyntheticScreen({900, 1600}, 21);
  screen(cv::Rect(0, 300, 900, 200)).setTo(cv::Scalar::all(0));
  screen(cv::Rect(200, 900, 500, 150)).setTo(cv::Scalar(90, 90, 90));
  // The cut spans rows 260..323 and the black band begins at row 300, so its last 24 rows are
  // black and the 40 above them are textured.
  const cv::Rect edge(300, 260, 160, 64);  // half in the black band
  const cv::Mat cut = screen(edge).clone();
  const cv::Mat other = screen(cv::Rect(50, 1300, 160, 64)).clone();
  const cv::Mat absent = SyntheticScreen({160, 64}, 99);
  const cv::Mat small = screen(cv::Rect(600, 700, 90, 30)).clone();
  // The screen is captured by reference, so the fast path and the reference both see the later
  // change. Each call builds a new cached template, which leaves the frame as the only thing the
  // checks have in common.
  const auto check = [&](const cv::Mat& templ, const std::string& what) {
    ExpectSame(FastMatch(screen, *MakeCachedTemplate(templ)), ReferenceBest(screen, templ), what);
  };
  // The order of these checks is part of the test: three of one size run back to back, a different
  // size comes between, and the first size then returns on the unchanged frame.
  check(cut, "first of its size");
  check(Noisy(other, 0.75, 1), "noisy, same size");
  check(absent, "absent, same size");
  check(small, "another size");
  check(cut, "the first size again");
  // This blacks out rows 1200..1499, which include the place where `other` was cut (rows
  // 1300..1363) but not the place of `cut`. Of the two checks that follow, the first looks for
  // something now gone and the second for something still there.
  screen(cv::Rect(0, 1200, 900, 300)).setTo(cv::Scalar::all(0));
  check(other, "after the frame changed in place");
  check(cut, "same size on the changed frame");
}

// A single-colour template has no pattern to correlate, so its result is a matter of convention.
// The fast path has to follow the reference's convention both on the whole frame and inside a
// window.
TEST(FastMatch, FlatTemplateScoresOneAtTheOrigin) {
  const cv::Mat screen = SyntheticScreen({900, 1600}, 4);
  const cv::Mat flat(30, 30, CV_8UC3, cv::Scalar(10, 20, 30));
  const auto cached = MakeCachedTemplate(flat);
  const RegionList window{{400, 400, 100, 100}};
  ExpectSame(FastMatch(screen, *cached), ReferenceBest(screen, flat), "whole frame");
  ExpectSame(MatchOnScreen(screen, *cached, window), ReferenceBest(screen, flat, window), "window");
}

// The first rectangle is the area to search and the later ones are cut out of it. A 120 x 80
// target at (400, 100) covers rows 100..179 and so lies inside the excluded strip of rows 0..207.
const RegionList kDefaultRegions{{0, 0, 900, 1600},   {0, 0, 900, 208},     {0, 1265, 900, 335},
                                 {0, 636, 137, 222},  {763, 636, 137, 222}, {336, 208, 228, 77},
                                 {336, 1168, 228, 97}};

struct RegionCase {
  std::string name;
  RegionList roi;
  cv::Point planted;  // where the template's original lies
  cv::Size templ;
};

class RegionsVsReference : public testing::TestWithParam<RegionCase> {};

// The target is planted by cutting the template from the screen itself, then noise is added. Where
// the regions rule that place out, both sides must agree on the best of the remaining placements,
// or on there being none.
TEST_P(RegionsVsReference, SameAsMaskingTheWholeFrame) {
  const RegionCase& c = GetParam();
  const cv::Mat screen = SyntheticScreen({900, 1600}, 11);
  const cv::Mat templ = Noisy(screen(cv::Rect(c.planted, c.templ)), 0.75, 9);
  const auto cached = MakeCachedTemplate(templ);
  ExpectSame(MatchOnScreen(screen, *cached, c.roi), ReferenceBest(screen, templ, c.roi), c.name);
}

// The windows cover the awkward edges. The cut target starts at (380, 580) in a window that ends
// at column 399 and row 599, the corner window begins at negative coordinates, one window lies
// wholly off the frame, and the empty exclusion starts at column 950 of a 900-column frame, so it
// removes nothing.
INSTANTIATE_TEST_SUITE_P(
    RegionLists, RegionsVsReference,
    testing::Values(
        RegionCase{"default_list_target_inside", kDefaultRegions, {400, 700}, {40, 40}},
        RegionCase{"default_list_target_excluded", kDefaultRegions, {400, 100}, {120, 80}},
        RegionCase{"small_window", {{100, 200, 300, 400}}, {150, 300}, {40, 40}},
        RegionCase{"window_cutting_the_target", {{100, 200, 300, 400}}, {380, 580}, {120, 80}},
        RegionCase{"window_over_the_corner", {{-50, -50, 200, 200}}, {20, 30}, {40, 40}},
        RegionCase{"window_outside", {{1000, 2000, 50, 50}}, {20, 30}, {120, 80}},
        RegionCase{
            "exclusion_over_the_target", {{0, 800, 900, 800}, {300, 900, 200, 200}}, {350, 950}, {40, 40}},
        RegionCase{"empty_exclusion", {{0, 800, 900, 800}, {950, 0, 10, 10}}, {350, 950}, {120, 80}}),
    tarnell::tests::ByCaseName());
}  // namespace
