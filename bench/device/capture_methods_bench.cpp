// Capture wall time per method through the real adb server, against the
// simulated game's device encoding every frame anew as a device does: PNG
// at zlib levels 1 and 6, the raw dump, the raw dump through gzip -1. All
// methods take turns within each round, so they meet the same machine load.
//   tarnell_capture_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/device/bench_rounds.h"
#include "device/adb_device.h"
#include "device/capture/capture_decoding.h"
#include "sim/adb/adb_test_device.h"
#include "sim/fault_script.h"
#include "sim/sim_service_handler.h"
#include "sim/virtual_clock.h"
#include "tests/kit/adb_server_environment.h"

using namespace tarnell::bench;
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

struct Way {
  const char* name;
  CaptureMethod method;
  int png_level;
  std::vector<double> fetch = {}, decode = {}, encode = {};  // ms
  std::size_t bytes = 0;
};

void Run(int rounds) {
  AdbServerEnvironment adb;
  auto clock = std::make_shared<VirtualClock>();
  // Frozen: every capture shows the same picture, which each method must give.
  SimOptions frozen;
  frozen.faults = *ParseFaultScript("freeze capture 1\n");
  auto game = std::make_shared<SimGame>(clock, frozen);
  auto handler = std::make_shared<SimServiceHandler>(game);
  AdbTestDevice device(handler);
  Check(device.Start(AdbServerEnvironment::kTestDevicePort), "test device start");
  Check(adb.ConnectDevice(AdbServerEnvironment::kTestDevicePort), "adb connect");
  AdbDevice client("127.0.0.1:" + std::to_string(AdbServerEnvironment::kTestDevicePort));
  const cv::Mat screen = DecodeCapture(CaptureMethod::Png, client.CaptureWith(CaptureMethod::Png)).frame;

  std::vector<Way> ways = {{"PNG level 1", CaptureMethod::Png, 1},
                           {"PNG level 6", CaptureMethod::Png, 6},
                           {"raw", CaptureMethod::Raw, 6},
                           {"raw+gzip -1", CaptureMethod::RawGzip, 6}};
  for (int round = 0; round < rounds; ++round) {
    for (Way& way : ways) {
      ScreencapOptions options;
      options.png_level = way.png_level;
      handler->SetScreencap(options);
      std::span<const std::uint8_t> bytes;
      way.fetch.push_back(Ms([&] { bytes = client.CaptureWith(way.method); }));
      DecodedCapture decoded;
      way.decode.push_back(Ms([&] { decoded = DecodeCapture(way.method, bytes); }));
      Check(decoded.frame.size() == screen.size() && cv::norm(decoded.frame, screen, cv::NORM_INF) == 0,
            std::string(way.name) + " gives the screen");
      // What the device alone spends, without the link.
      way.encode.push_back(
          Ms([&] { AnswerScreencap(std::string(CaptureCommand(way.method)), screen, options); }));
      way.bytes = bytes.size();
    }
  }
  std::printf("the simulated game's town, 900 x 1600; %d rounds; medians in ms\n", rounds);
  std::printf("%-12s %10s %9s %9s %9s %9s %8s\n", "method", "bytes", "capture", "decode", "total", "device",
              "vs PNG6");
  const double png6 = Median(ways[1].fetch) + Median(ways[1].decode);
  for (const Way& way : ways) {
    const double total = Median(way.fetch) + Median(way.decode);
    std::printf("%-12s %10zu %9.1f %9.1f %9.1f %9.1f %8.3f\n", way.name, way.bytes, Median(way.fetch),
                Median(way.decode), total, Median(way.encode), total / png6);
  }
  std::printf(
      "capture: the bytes through the adb server, the device's encoding included (device);\n"
      "decode: Tarnell's work to the BGR frame\n");
}

}  // namespace

int main(int argc, char** argv) { return RunRounds(argc, argv, 20, Run); }
