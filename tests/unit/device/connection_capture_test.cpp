// The capture method of a connection: the speed test's choice at its first
// capture, the fallback to PNG, and damaged dumps refused with a reconnect.
#include "device/capture/connection_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "device/capture/capture_speed_test.h"
#include "device/device_primitives.h"
#include "sim/adb/screencap_answer.h"
#include "sim/virtual_clock.h"
#include "tests/kit/log_capture.h"
#include "tests/unit/device/fake_device.h"
#include "tests/unit/device/test_screen.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

using ::testing::Contains;
using ::testing::Not;
using Bytes = std::vector<std::uint8_t>;
using Answer = std::function<Bytes()>;

constexpr auto kPng = CaptureMethod::Png;
constexpr auto kRaw = CaptureMethod::Raw;
constexpr auto kGzip = CaptureMethod::RawGzip;

// The answer is made from the same command text that the device code sends, so the bytes have the
// form that method expects. The result is dereferenced unchecked: the command must be one
// AnswerScreencap knows.
Bytes Answered(CaptureMethod method, const cv::Mat& screen, ScreencapOptions options = {}) {
  return *AnswerScreencap(std::string(CaptureCommand(method)), screen, options);
}

Answer Always(Bytes bytes) {
  return [bytes] { return bytes; };
}

// Good for the speed test's rounds and the capture after them, then `later`.
Answer GoodThen(Bytes good, Bytes later) {
  // The counter lives inside the closure and goes up with each call. With three rounds, calls 1 to
  // 4 give the good bytes and call 5 the first later ones. This fits a method that is timed in
  // full and then chosen; one given up after a single round would turn bad at another point.
  return [good, later, n = 0]() mutable { return ++n <= kSpeedTestRounds + 1 ? good : later; };
}

// A device that offers raw and gzip besides PNG, each answering as its test
// says after the device time it costs on the virtual clock (by default none
// more than twice as slow as another, so that each is timed in full).
class MethodDevice final : public DeviceHandle {
 public:
  struct Way {
    double seconds = 0.1;
    Answer answer;
  };

  // The answers are encoded once, from the screen of the first device made, and shared by those
  // that follow. A later device given another screen would still answer with the first one, so the
  // tests all pass the same picture.
  MethodDevice(std::shared_ptr<VirtualClock> clock, const cv::Mat& screen) : clock_(std::move(clock)) {
    // Encoding a screen three ways takes a while; every device shows the same.
    static const std::map<CaptureMethod, Bytes> answers = {
        {kPng, Answered(kPng, screen)}, {kRaw, Answered(kRaw, screen)}, {kGzip, Answered(kGzip, screen)}};
    ways[kPng] = {0.3, Always(answers.at(kPng))};
    ways[kRaw] = {0.17, Always(answers.at(kRaw))};
    ways[kGzip] = {0.13, Always(answers.at(kGzip))};
  }

  std::string Serial() const override { return "127.0.0.1:16384"; }
  std::string Shell(const std::string&, std::chrono::milliseconds) override { return ""; }
  std::vector<std::uint8_t> ScreenCapture() override {
    // Goes through CaptureWith so that a plain capture is counted and costs its device time too.
    const auto png = CaptureWith(kPng);
    return {png.begin(), png.end()};
  }
  std::vector<CaptureMethod> OtherCaptureMethods() const override { return {kRaw, kGzip}; }
  // The span points into last_, so it holds until the next capture on this device and must not
  // outlive the device.
  std::span<const std::uint8_t> CaptureWith(CaptureMethod method) override {
    // Noted before the answer is made, so a request that ends in an exception still counts.
    asked.push_back(method);
    // Moves the virtual clock on by the device time. That is what the speed test measures, so the
    // figures come out exact and the tests do not really wait.
    clock_->Sleep(ways[method].seconds);
    last_ = ways[method].answer();
    return last_;
  }

  int Asked(CaptureMethod method) const {
    return static_cast<int>(std::count(asked.begin(), asked.end(), method));
  }

  std::map<CaptureMethod, Way> ways;
  std::vector<CaptureMethod> asked;

 private:
  std::shared_ptr<VirtualClock> clock_;
  Bytes last_;
};

class ConnectionCaptureTest : public ::testing::Test {
 protected:
  std::shared_ptr<VirtualClock> clock_ = std::make_shared<VirtualClock>();
  cv::Mat screen_ = TestScreen();
  // Needs clock_ and screen_, which therefore stand above it.
  std::shared_ptr<MethodDevice> device_ = std::make_shared<MethodDevice>(clock_, screen_);
  LogCapture log_;
};

struct ChoiceCase {
  const char* name;
  double png, raw, gzip;  // device seconds a capture
  // Answers that replace the good ones, by method. A method not listed keeps its good answer.
  std::map<CaptureMethod, Bytes> broken;
  CaptureMethod chosen;
  // How often each method is asked in the speed test: 3 when it is timed in full, 1 when it is
  // given up after its first round.
  int png_asked, raw_asked, gzip_asked;
};

TEST_F(ConnectionCaptureTest, SpeedTestKeepsTheFastestMethodThatMakesAFrame) {
  ScreencapOptions rgbx;
  rgbx.pixel_format = 2;
  ScreencapOptions no_gzip;
  no_gzip.gzip = false;
  // A whole and well-formed dump, but in a pixel format that is not accepted, so raw is ruled out
  // by its content and not by damage.
  const Bytes rgbx_dump = Answered(kRaw, screen_, rgbx);
  const Bytes complaint = Answered(kGzip, screen_, no_gzip);
  // In "slow gzip" raw sets the best time at 0.05, so the limit is 0.1: gzip at 0.3 is dropped
  // after one round, PNG at 0.07 is timed in full and loses. In "no gzip and RGBX" the broken gzip
  // answers in 0.01, which must not become the best time, or PNG at 0.3 would be dropped as too
  // slow. When nothing works, PNG is still the answer.
  const ChoiceCase cases[] = {
      // A method broken or more than twice as slow as the best so far is
      // given up after one round; PNG comes last.
      {"raw fastest", 0.3, 0.05, 0.08, {}, kRaw, 1, 3, 3},
      {"gzip fastest", 0.3, 0.2, 0.1, {}, kGzip, 1, 3, 3},
      {"PNG fastest", 0.1, 0.2, 0.3, {}, kPng, 3, 3, 3},
      {"slow gzip", 0.07, 0.05, 0.3, {}, kRaw, 3, 3, 1},
      {"raw in RGBX", 0.3, 0.05, 0.1, {{kRaw, rgbx_dump}}, kGzip, 1, 1, 3},
      {"no gzip and RGBX", 0.3, 0.05, 0.01, {{kRaw, rgbx_dump}, {kGzip, complaint}}, kPng, 3, 1, 1},
      {"PNG broken", 0.01, 0.2, 0.3, {{kPng, Bytes(100, 7)}}, kRaw, 1, 3, 3},
      {"nothing works", 0.3, 0.2, 0.1, {{kPng, {}}, {kRaw, {}}, {kGzip, complaint}}, kPng, 1, 1, 1},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh device for each row, so the counts start from zero.
    MethodDevice device(clock_, screen_);
    device.ways[kPng].seconds = c.png;
    device.ways[kRaw].seconds = c.raw;
    device.ways[kGzip].seconds = c.gzip;
    for (const auto& [method, bytes] : c.broken) device.ways[method].answer = Always(bytes);
    // A log of its own, so a choice logged for an earlier row cannot satisfy this one.
    LogCapture log;
    EXPECT_EQ(SpeedTestCapture(device, *clock_), c.chosen);
    EXPECT_THAT(log.Messages(), Contains("截图方式: " + std::string(CaptureMethodName(c.chosen))));
    EXPECT_EQ(device.Asked(kPng), c.png_asked);
    EXPECT_EQ(device.Asked(kRaw), c.raw_asked);
    EXPECT_EQ(device.Asked(kGzip), c.gzip_asked);
  }
}

TEST_F(ConnectionCaptureTest, SpeedTestLogsItsFigures) {
  // 0.05 s is logged as 50.0 ms. PNG's default of 0.3 s is over twice that, so its line gives the
  // single figure and the reason it was dropped.
  device_->ways[kRaw].seconds = 0.05;
  device_->ways[kGzip].answer = Always({});
  SpeedTestCapture(*device_, *clock_);
  EXPECT_THAT(log_.Messages(), Contains("截图测速 raw: 50.0 ms (中位数, 3次)"));
  EXPECT_THAT(log_.Messages(), Contains("截图测速 png: 300.0 ms, 慢于raw两倍以上, 不再测"));
  EXPECT_THAT(log_.Messages(), Contains("截图测速 raw+gzip: 不可用, gzip数据无法解压"));
  for (const LogRecord& record : log_.Records()) {
    // rfind from position 0 tests for a prefix. The choice is logged at Info, and the figures
    // behind it stay at Debug.
    const bool choice = record.message.rfind("截图方式", 0) == 0;
    EXPECT_EQ(record.level, choice ? LogLevel::Info : LogLevel::Debug) << record.message;
  }
}

TEST_F(ConnectionCaptureTest, ALinkFailureEndsTheSpeedTestWithPng) {
  device_->ways[kPng].seconds = 0.3;
  device_->ways[kRaw].answer = []() -> Bytes {
    // An exception from the link is not treated like a bad answer. A bad answer rules out one
    // method and the test goes on; a DeviceError ends it, so gzip and PNG are not asked at all and
    // PNG is returned untimed.
    throw DeviceError(DeviceErrorKind::Timeout, "capture timed out");
  };
  EXPECT_EQ(SpeedTestCapture(*device_, *clock_), kPng);
  EXPECT_EQ(device_->Asked(kGzip), 0);
  EXPECT_EQ(device_->Asked(kPng), 0);
  EXPECT_THAT(log_.Messages(), Contains("截图测速 raw: 不可用, capture timed out"));
}

TEST_F(ConnectionCaptureTest, SpeedTestsEachConnectionOnceAndNeverADeviceWithPngAlone) {
  device_->ways[kRaw].seconds = 0.05;
  ConnectionCapture capture(clock_);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cv::norm(capture.Capture(device_), screen_, cv::NORM_INF), 0);
  // Three rounds of the speed test and three captures make 6. Had the test run again on a later
  // capture, the count would be higher.
  EXPECT_EQ(device_->Asked(kRaw), kSpeedTestRounds + 3);
  EXPECT_EQ(device_->Asked(kGzip), 1);
  EXPECT_EQ(device_->Asked(kPng), 1);

  // Another device object counts as a new connection, so the method kept for the last one is
  // dropped and the speed test runs again.
  auto next = std::make_shared<MethodDevice>(clock_, screen_);
  next->ways[kGzip].seconds = 0.1;
  capture.Capture(next);
  EXPECT_EQ(capture.method(), kGzip);
  // Raw at 0.17 and gzip at 0.1 take three rounds each, PNG at 0.3 is over twice 0.1 and takes
  // one, and the capture itself adds one: 8 in all.
  EXPECT_EQ(next->asked.size(), 2u * kSpeedTestRounds + 1 + 1);

  auto png_only = std::make_shared<FakeDevice>();
  const Bytes png = Answered(kPng, screen_);
  // One answer is queued and one capture is counted, so no speed test was spent on a device that
  // has nothing to choose from.
  png_only->QueueCapture([png] { return png; });
  capture.Capture(png_only);
  EXPECT_EQ(png_only->captures_taken(), 1);
  EXPECT_EQ(capture.method(), kPng);
}

class FallbackTest : public ConnectionCaptureTest {
 protected:
  // Set after run_ was built, which works because run_ sees later changes to setting_.
  void SetUp() override { setting_.run.adbdevice = device_; }

  // Null unless a test sets it, which makes the reconnect fail. The connector reads it at the time
  // of the call, so it can be changed between shots.
  std::shared_ptr<DeviceHandle> reconnect_;  // what the connector gives
  FarmConfig setting_;
  DevicePrimitives run_{setting_, clock_, [this](FarmConfig&) { return reconnect_; }};
};

TEST_F(FallbackTest, AMethodThatFailsLaterGivesWayToPngForTheRestOfTheConnection) {
  // At 0.05 raw wins the speed test, whose three rounds and the first shot use up the four good
  // answers. The second shot gets the 64 bytes that are no picture.
  device_->ways[kRaw] = {0.05, GoodThen(Answered(kRaw, screen_), Bytes(64, 1))};
  EXPECT_EQ(run_.ScreenShot().rows, 1600);
  // The raw dump goes bad; the reconnect fails, so the same connection goes on.
  const cv::Mat frame = run_.ScreenShot();
  EXPECT_EQ(cv::norm(frame, screen_, cv::NORM_INF), 0);
  EXPECT_THAT(log_.Messages(), Contains("OpenCV解码失败：图像数据损坏"));
  EXPECT_THAT(log_.Messages(), Contains("截图方式raw失败, 本次连接改用png."));
  EXPECT_THAT(log_.Messages(), Contains("adb重启中..."));
  run_.ScreenShot();
  // The last four requests are the first shot's raw capture, the raw one that failed, its repeat
  // as PNG within the same shot, and the third shot, which goes to PNG without trying raw again.
  const std::vector<CaptureMethod> after_test(device_->asked.end() - 4, device_->asked.end());
  EXPECT_EQ(after_test, (std::vector<CaptureMethod>{kRaw, kRaw, kPng, kPng}));
}

struct DamageCase {
  const char* name;
  CaptureMethod method;
  Bytes damaged;
  const char* error;
};

TEST_F(FallbackTest, DamagedDumpsOfEachKindAreRefusedWithAReconnect) {
  ScreencapOptions rgb565;
  rgb565.pixel_format = 4;
  ScreencapOptions no_gzip;
  no_gzip.gzip = false;
  Bytes dump = Answered(kRaw, screen_);
  // A body 1000 bytes short and one a single byte too long are both refused: the length must fit
  // the header's size exactly.
  const Bytes short_body(dump.begin(), dump.end() - 1000);
  Bytes long_body = dump;
  long_body.push_back(0);
  Bytes gzip_cut = Answered(kGzip, screen_);
  gzip_cut.resize(gzip_cut.size() / 2);
  const char* const kUndecodable = "OpenCV解码失败：图像数据损坏";
  const DamageCase cases[] = {
      {"raw: empty", kRaw, {}, "截图数据为空！"},
      {"raw: header cut short", kRaw, Bytes(dump.begin(), dump.begin() + 8), kUndecodable},
      {"raw: RGB_565", kRaw, Answered(kRaw, screen_, rgb565), kUndecodable},
      {"raw: body short", kRaw, short_body, kUndecodable},
      {"raw: body long", kRaw, long_body, kUndecodable},
      {"gzip: empty", kGzip, {}, "截图数据为空！"},
      {"gzip: stream cut short", kGzip, gzip_cut, kUndecodable},
      {"gzip: no gzip on the device", kGzip, Answered(kGzip, screen_, no_gzip), kUndecodable},
      {"gzip: RGB_565 inside", kGzip, Answered(kGzip, screen_, rgb565), kUndecodable},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto device = std::make_shared<MethodDevice>(clock_, screen_);
    // At 0.01 the method under test wins over the defaults of the other two, so it is the one in
    // use when its fifth answer turns out damaged.
    device->ways[c.method] = {0.01, GoodThen(Answered(c.method, screen_), c.damaged)};
    setting_.run.adbdevice = device;
    // Unlike the test before, the connector now gives a device. The failed shot then comes back
    // empty, and the new device takes the old one's place in setting_.
    reconnect_ = std::make_shared<FakeDevice>();
    LogCapture log;
    EXPECT_EQ(run_.ScreenShot().rows, 1600);
    EXPECT_TRUE(run_.ScreenShot().empty());
    const auto messages = log.Messages();
    EXPECT_THAT(messages, Contains(c.error));
    EXPECT_THAT(messages, Contains("adb重启中..."));
    EXPECT_THAT(messages, Contains("ADB服务重启成功，设备重新连接"));
    EXPECT_EQ(setting_.run.adbdevice, reconnect_);
  }
}

TEST_F(FallbackTest, PngFailuresChangeNothing) {
  // With raw and gzip both ruled out, the speed test times PNG in full and keeps it. Its three
  // rounds and the first shot use up the good answers.
  device_->ways[kRaw].answer = Always({});
  device_->ways[kGzip].answer = Always({});
  device_->ways[kPng].answer = GoodThen(Answered(kPng, screen_), Bytes(10, 3));
  EXPECT_EQ(run_.ScreenShot().rows, 1600);
  reconnect_ = std::make_shared<FakeDevice>();
  EXPECT_TRUE(run_.ScreenShot().empty());
  // PNG has nothing to fall back to, so its failure leads to a reconnect without a message about
  // changing the method.
  EXPECT_THAT(log_.Messages(), Not(Contains(::testing::HasSubstr("改用png"))));
}

}  // namespace
