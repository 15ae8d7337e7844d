// One identification pass of 30 template checks on a 900 x 1600 frame, timed
// for the fast path (CheckIf) and for the plain computation it must equal
// (decode the template file, mask a copy of the frame, match all of it), plus
// the PNG decode of one capture. Prints medians (wall and CPU) and the ratios,
// and the peak resident memory after the fast passes (run first, each on a
// new frame, so that the peak is the fast path's own).
// The first pass also decodes the templates (and, where no transform wisdom
// is saved yet, measures the transform plans): medians leave it out.
//   recognition_bench [passes]
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/bench_figures.h"
#include "common/png_codec.h"
#include "common/resource_path.h"
#include "tests/kit/reference_match.h"
#include "tests/kit/synthetic_screen.h"
#include "vision/template_match.h"

using namespace tarnell::bench;
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {
const RegionList kDefaultRegions{{0, 0, 900, 1600},   {0, 0, 900, 208},     {0, 1265, 900, 335},
                                 {0, 636, 137, 222},  {763, 636, 137, 222}, {336, 208, 228, 77},
                                 {336, 1168, 228, 97}};

struct Check {
  std::string name;
  cv::Size size;
  std::optional<RegionList> roi;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename F>
double Time(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return Seconds(std::chrono::steady_clock::now() - start);
}

// CPU seconds of the whole process (all threads): what a pass costs the machine.
template <typename F>
double CpuTime(F&& f) {
  const std::clock_t start = std::clock();
  f();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// 30 sizes from 40 x 40 to 300 x 120; every seventh check uses the default region list.
std::vector<Check> MakeChecks(const cv::Mat& frame, const fs::path& images) {
  std::vector<Check> checks;
  std::mt19937 random(17);
  for (int i = 0; i < 30; ++i) {
    const cv::Size size(40 + (260 * i) / 29, 40 + (80 * ((i * 7) % 30)) / 29);
    std::uniform_int_distribution<int> x(0, frame.cols - size.width), y(210, 1260 - size.height);
    cv::Mat templ = frame(cv::Rect(cv::Point(x(random), y(random)), size)).clone();
    // A third present, a third near the threshold, a third absent.
    if (i % 3 == 1) templ = Noisy(templ, 0.75, i);
    if (i % 3 == 2) templ = SyntheticScreen(size, 500 + i);
    const std::string name = fmt::format("bench_{:02}", i);
    WritePng(images / (name + ".png"), templ);
    checks.push_back({name, size, i % 7 == 3 ? std::optional(kDefaultRegions) : std::nullopt});
  }
  return checks;
}

std::string PeakResidentMemory() {
  const std::optional<double> mib = PeakResidentMebibytes();
  return mib ? fmt::format("{:.1f} MiB", *mib) : "not measured";
}

// A new capture every pass: nothing of the last frame may be reused.
void NextFrame(cv::Mat& frame, int pass) { frame.at<cv::Vec3b>(pass % frame.rows, 0)[0] ^= 1; }

std::optional<Position> ReferenceCheck(const cv::Mat& frame, const fs::path& images, const Check& check) {
  const auto templ = LoadImage(images / (check.name + ".png"));
  const ReferenceMatch best = ReferenceBest(frame, *templ, check.roi);
  if (best.score < 0.8) return std::nullopt;
  return Position{best.loc.x + templ->cols / 2, best.loc.y + templ->rows / 2};
}
}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path base = fs::temp_directory_path() / fmt::format("tarnell-bench-{}", std::random_device{}());
  const fs::path images = base / "resources" / "images";
  fs::create_directories(images);
  SetResourceBase(base);

  cv::Mat frame = SyntheticScreen({900, 1600}, 2024);
  const std::vector<Check> checks = MakeChecks(frame, images);

  const cv::Mat first_frame = frame.clone();
  const std::string peak_before = PeakResidentMemory();
  std::vector<double> fast_pass, reference_pass, fast_cpu, reference_cpu, fast_check, reference_check, decode;
  std::vector<std::vector<std::optional<Position>>> fast(passes,
                                                         std::vector<std::optional<Position>>(checks.size()));
  for (int pass = 0; pass < passes; ++pass) {
    NextFrame(frame, pass);
    fast_cpu.push_back(CpuTime([&] {
      fast_pass.push_back(Time([&] {
        for (size_t i = 0; i < checks.size(); ++i) {
          fast_check.push_back(Time([&] { fast[pass][i] = CheckIf(frame, checks[i].name, checks[i].roi); }));
        }
      }));
    }));
  }
  const std::string peak_fast = PeakResidentMemory();

  int differing = 0;
  frame = first_frame.clone();
  for (int pass = 0; pass < passes; ++pass) {
    NextFrame(frame, pass);
    std::vector<std::optional<Position>> reference(checks.size());
    reference_cpu.push_back(CpuTime([&] {
      reference_pass.push_back(Time([&] {
        for (size_t i = 0; i < checks.size(); ++i) {
          reference_check.push_back(Time([&] { reference[i] = ReferenceCheck(frame, images, checks[i]); }));
        }
      }));
    }));
    for (size_t i = 0; i < checks.size(); ++i) differing += fast[pass][i] != reference[i];

    const std::vector<std::uint8_t> png = EncodePng(frame);
    decode.push_back(Time([&] { DecodePng(png); }));
  }

  fmt::print("passes: {}, checks per pass: {}, OpenCV threads: {}\n", passes, checks.size(),
             cv::getNumThreads());
  fmt::print("per check  median: fast {:8.2f} ms   reference {:8.2f} ms\n", Median(fast_check) * 1e3,
             Median(reference_check) * 1e3);
  fmt::print("per pass   median: fast {:8.1f} ms   reference {:8.1f} ms   ratio {:.3f}\n",
             Median(fast_pass) * 1e3, Median(reference_pass) * 1e3,
             Median(fast_pass) / Median(reference_pass));
  fmt::print("per pass CPU median: fast {:8.1f} ms   reference {:8.1f} ms   ratio {:.3f}\n",
             Median(fast_cpu) * 1e3, Median(reference_cpu) * 1e3, Median(fast_cpu) / Median(reference_cpu));
  fmt::print("PNG decode of one capture, median: {:.1f} ms\n", Median(decode) * 1e3);
  fmt::print("peak resident memory: before the passes {}, after the fast passes {}\n", peak_before,
             peak_fast);
  fmt::print("checks with a different result: {}\n", differing);
  fs::remove_all(base);
  return differing == 0 ? 0 : 1;
}
