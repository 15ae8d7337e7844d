// Every capture method through Debian's real adb server against the
// simulated game's device, frame for frame the same as its PNG.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "device/adb_device.h"
#include "device/capture/capture_decoding.h"
#include "device/device_primitives.h"
#include "sim/adb/adb_test_device.h"
#include "sim/sim_service_handler.h"
#include "sim/virtual_clock.h"
#include "tests/kit/adb_server_environment.h"
#include "tests/kit/log_capture.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

using ::testing::Contains;

constexpr auto kPort = AdbServerEnvironment::kTestDevicePort;

// A game paints every capture anew; a frozen one shows one picture to all.
SimOptions FrozenGame() {
  SimOptions options;
  // The parse result is dereferenced without a check, so the script has to stay one that parses.
  options.faults = *ParseFaultScript("freeze capture 1\n");
  return options;
}
const std::string kSerial = "127.0.0.1:" + std::to_string(kPort);

class CaptureMethodsLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device_.Start(kPort));
    ASSERT_TRUE(adb_.ConnectDevice(kPort));
  }

  // Goes straight from the client to the decoder, past the speed test and the fallback to PNG, so
  // a method that cannot be decoded shows as an empty frame instead of being replaced by another.
  cv::Mat Frame(CaptureMethod method) { return DecodeCapture(method, client_.CaptureWith(method)).frame; }

  AdbServerEnvironment adb_;
  std::shared_ptr<VirtualClock> clock_ = std::make_shared<VirtualClock>();
  // These members are built in the order they are declared, and each takes the one before it:
  // clock, game, service handler, device. Moving one up would pass on a pointer not yet made.
  std::shared_ptr<SimGame> game_ = std::make_shared<SimGame>(clock_, FrozenGame());
  std::shared_ptr<SimServiceHandler> screencap_ = std::make_shared<SimServiceHandler>(game_);
  AdbTestDevice device_{screencap_};
  AdbDevice client_{kSerial};
  LogCapture log_;
};

TEST_F(CaptureMethodsLinkTest, EveryMethodGivesThePngFramePixelForPixel) {
  const cv::Mat png = Frame(CaptureMethod::Png);
  ASSERT_EQ(png.size(), cv::Size(900, 1600));
  // Raw dumps come with a header of 12 or 16 bytes before the pixels. Reading one with the other's
  // length would shift the picture by four bytes, one whole pixel.
  for (const int header : {12, 16}) {
    ScreencapOptions options;
    options.raw_header_bytes = header;
    screencap_->SetScreencap(options);
    for (const CaptureMethod method : {CaptureMethod::Raw, CaptureMethod::RawGzip}) {
      const cv::Mat frame = Frame(method);
      // The sizes are asserted first because cv::norm throws on matrices of different size.
      ASSERT_EQ(frame.size(), png.size()) << CaptureMethodName(method) << ", header " << header;
      // NORM_INF is the largest difference in any channel of any pixel, so 0 means the frames are
      // identical.
      EXPECT_EQ(cv::norm(frame, png, cv::NORM_INF), 0) << CaptureMethodName(method) << ", header " << header;
    }
  }
}

TEST_F(CaptureMethodsLinkTest, ScreenShotGivesTheSameFrameWhicheverMethodTheSpeedTestKeeps) {
  FarmConfig setting;
  setting.run.adbdevice = std::make_shared<AdbDevice>(kSerial);
  DevicePrimitives run(setting, MakeSystemClock(), [](FarmConfig&) { return nullptr; });
  const cv::Mat png = Frame(CaptureMethod::Png);
  // The first shot includes the speed test and the second uses the method it kept, so both paths
  // are compared with the PNG.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(cv::norm(run.ScreenShot(), png, cv::NORM_INF), 0);
  // The winner depends on real time here, so just the start of the message is checked.
  EXPECT_THAT(log_.Messages(), Contains(::testing::StartsWith("截图方式: ")));
}

TEST_F(CaptureMethodsLinkTest, ADeviceWhoseDumpsAreRefusedKeepsToPng) {
  ScreencapOptions options;
  // Format 4 is RGB_565, which the decoder refuses. With gzip off as well, PNG is the one method
  // left.
  options.pixel_format = 4;
  options.gzip = false;
  screencap_->SetScreencap(options);
  EXPECT_TRUE(Frame(CaptureMethod::Raw).empty());
  EXPECT_TRUE(Frame(CaptureMethod::RawGzip).empty());
  FarmConfig setting;
  setting.run.adbdevice = std::make_shared<AdbDevice>(kSerial);
  DevicePrimitives run(setting, MakeSystemClock(), [](FarmConfig&) { return nullptr; });
  EXPECT_EQ(run.ScreenShot().rows, 1600);
  EXPECT_THAT(log_.Messages(), Contains("截图方式: png"));
  EXPECT_THAT(log_.Messages(), Contains("截图测速 raw: 不可用, 原始截图像素格式4不受支持"));
}

}  // namespace
