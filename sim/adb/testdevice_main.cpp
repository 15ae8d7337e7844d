// tarnell-testdevice: an ADB test device serving one fixed frame.
//   tarnell-testdevice [--port N] [--frame FILE.png] [--record FILE]
// Runs until SIGINT or SIGTERM. Exit status 2: bad arguments, 3: port taken.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "sim/adb/adb_test_device.h"
#include "sim/adb/fixed_frame_handler.h"

using namespace tarnell::sim;

namespace {

// A signal handler may portably write this type, so the handler only sets the flag and main does
// the shutdown outside signal context.
volatile std::sig_atomic_t stop_requested = 0;
void RequestStop(int) { stop_requested = 1; }

struct Options {
  int port = 16384;
  std::optional<std::string> frame;
  std::optional<std::string> record;
};

// Reads the arguments as name and value pairs; one unknown name rejects the whole command line.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--port") {
      // Text that does not start with a number gives 0, which the range check below turns down.
      options.port = std::atoi(value.c_str());
    } else if (name == "--frame") {
      options.frame = value;
    } else if (name == "--record") {
      options.record = value;
    } else {
      return std::nullopt;
    }
  }
  // An even argc means a name without its value: "--port 5000 --frame" makes argc 4, and the loop
  // stops before index 3. Port 0 is refused here, although the device itself would pick a free
  // one.
  if (argc % 2 == 0 || options.port <= 0 || options.port > 65535) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--port N] [--frame FILE.png] [--record FILE]\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> png;
  if (options->frame) {
    std::ifstream in(*options->frame, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  } else {
    png = MakeTestFramePng();
  }
  std::optional<std::filesystem::path> record;
  if (options->record) record = *options->record;
  AdbTestDevice device(std::make_shared<FixedFrameHandler>(std::move(png), record));
  // The cast loses nothing, since ParseOptions lets through only 1 to 65535.
  if (!device.Start(static_cast<std::uint16_t>(options->port))) {
    std::fprintf(stderr, "port %d is taken\n", options->port);
    return 3;
  }
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  while (!stop_requested) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Reached up to about 50 ms after the signal, because the loop above polls the flag.
  device.Stop();
  return 0;
}
