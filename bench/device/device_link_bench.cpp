// Capture and tap round trips through the real adb server to the ADB test
// device: our host-protocol client against adb run as a process, in one run.
//   tarnell_device_bench [rounds]    (exit status 1 when a ratio misses its goal)
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/device/bench_rounds.h"
#include "common/png_codec.h"
#include "device/adb_device.h"
#include "sim/adb/adb_test_device.h"
#include "sim/adb/fixed_frame_handler.h"
#include "tests/kit/adb_server_environment.h"

using namespace tarnell::bench;
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

struct Comparison {
  double ours = 0, theirs = 0, ratio = 0;  // medians; ratio: of the per-round ratios
  double ours_best = 0, theirs_best = 0;   // the least load of a shared machine shows here
};

// Alternates the two within each round, so both meet the same machine load.
Comparison Compare(int rounds, const std::function<void()>& ours, const std::function<void()>& theirs) {
  std::vector<double> a, b, r;
  for (int i = 0; i < rounds; ++i) {
    a.push_back(Ms(ours));
    b.push_back(Ms(theirs));
    r.push_back(a.back() / b.back());
  }
  return {Median(a), Median(b), Median(r), *std::min_element(a.begin(), a.end()),
          *std::min_element(b.begin(), b.end())};
}

// Output of an adb command run as its own process.
QByteArray RunAdb(const AdbServerEnvironment& adb, const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromStdString(adb.adb().string()), arguments);
  process.waitForFinished(10000);
  return process.readAllStandardOutput();
}

struct Goal {
  const char* name;
  const char* theirs;
  double below;  // the median ratio must stay under this
};

constexpr Goal kCaptureGoal{"capture", "adb exec-out", 0.3};
constexpr Goal kTapGoal{"tap", "adb shell", 0.1};

// Prints the comparison; false when its ratio misses the goal.
bool Report(const Goal& goal, const Comparison& c) {
  std::printf("%-8s client %7.2f ms   %-12s %7.2f ms   ratio %.3f (goal < %.1f)   best %.2f / %.2f = %.3f\n",
              goal.name, c.ours, goal.theirs, c.theirs, c.ratio, goal.below, c.ours_best, c.theirs_best,
              c.ours_best / c.theirs_best);
  return c.ratio < goal.below;
}

// The number of goals missed, each named on stderr.
int Run(int rounds) {
  AdbServerEnvironment adb;
  const auto png = MakeTestFramePng();
  AdbTestDevice device(std::make_shared<FixedFrameHandler>(png));
  Check(device.Start(AdbServerEnvironment::kTestDevicePort), "test device start");
  Check(adb.ConnectDevice(AdbServerEnvironment::kTestDevicePort), "adb connect");
  const std::string serial = "127.0.0.1:" + std::to_string(AdbServerEnvironment::kTestDevicePort);
  const QString qserial = QString::fromStdString(serial);
  AdbDevice client(serial);

  Check(client.ScreenCapture() == png, "client capture bytes");
  const QByteArray exec_out = RunAdb(adb, {"-s", qserial, "exec-out", "screencap", "-p"});
  Check(std::string(png.begin(), png.end()) == exec_out.toStdString(), "exec-out capture bytes");

  const Comparison capture = Compare(
      rounds, [&] { client.ScreenCapture(); },
      [&] {
        RunAdb(adb, {"-s", qserial, "exec-out", "screencap", "-p"});
      });
  const Comparison tap = Compare(
      rounds, [&] { client.Shell("input tap 450 800", std::chrono::seconds(5)); },
      [&] {
        RunAdb(adb, {"-s", qserial, "shell", "input", "tap", "450", "800"});
      });
  std::vector<double> decode;
  for (int i = 0; i < rounds; ++i) decode.push_back(Ms([&] { DecodePng(png); }));

  std::printf("frame: 900 x 1600 PNG, %zu bytes; %d rounds; medians\n", png.size(), rounds);
  std::vector<std::pair<Goal, double>> missed;
  for (const auto& [goal, comparison] : {std::pair{kCaptureGoal, capture}, std::pair{kTapGoal, tap}})
    if (!Report(goal, comparison)) missed.emplace_back(goal, comparison.ratio);
  std::printf("decode   %8.2f ms (PNG to BGR frame, apart from the capture)\n", Median(decode));
  std::fflush(stdout);
  for (const auto& [goal, ratio] : missed)
    std::fprintf(stderr, "goal missed: %s ratio %.3f is not below %.1f\n", goal.name, ratio, goal.below);
  return static_cast<int>(missed.size());
}

}  // namespace

// Exits 1 when a ratio misses its goal, as when a step fails.
int main(int argc, char** argv) {
  int missed = 0;
  const int status = RunRounds(argc, argv, 30, [&](int rounds) { missed = Run(rounds); });
  return status != 0 ? status : (missed > 0 ? 1 : 0);
}
