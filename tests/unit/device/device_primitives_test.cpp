// DeviceShell, ScreenShot, Press, PressReturn and Sleep over an in-process device.
#include "device/device_primitives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <opencv2/imgcodecs.hpp>
#include <thread>

#include "common/run_signals.h"
#include "common/stop_event.h"
#include "device/shell_attempt.h"
#include "sim/virtual_clock.h"
#include "tests/kit/log_capture.h"
#include "tests/support/case_names.h"
#include "tests/unit/device/fake_device.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// The parameters are width first, but cv::Mat takes rows first, hence the swap. The colour is in
// OpenCV's blue, green, red order.
std::vector<std::uint8_t> Png(int width, int height) {
  cv::Mat frame(height, width, CV_8UC3, cv::Scalar(10, 20, 30));
  std::vector<std::uint8_t> png;
  cv::imencode(".png", frame, png);
  return png;
}

// The image is encoded once, when the step is made; each call of the step returns a copy.
FakeDevice::CaptureStep Frame(int width, int height) {
  return [png = Png(width, height)] { return png; };
}

// run_ works on setting_ itself, so a test can exchange the handle after construction and finds
// the reconnected one there afterwards. run_ has to stay below setting_, clock_, reconnects_ and
// connects_, which its initializer or its connector uses.
class PrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override { setting_.run.adbdevice = device_; }

  // The connector gives these in turn (nullptr: the reconnect failed).
  std::vector<std::shared_ptr<DeviceHandle>> reconnects_;
  // Counts each call of the connector, failed ones included, so 0 proves that no reconnect was
  // tried.
  int connects_ = 0;
  FarmConfig setting_;
  std::shared_ptr<FakeDevice> device_ = std::make_shared<FakeDevice>();
  std::shared_ptr<FakeDevice> replacement_ = std::make_shared<FakeDevice>();
  std::shared_ptr<VirtualClock> clock_ = std::make_shared<VirtualClock>();
  DevicePrimitives run_{setting_, clock_, [this](FarmConfig&) -> std::shared_ptr<DeviceHandle> {
                          // The count before this call is the index. Calls past the end of the
                          // list give nullptr, so a test that leaves reconnects_ empty has a link
                          // that cannot come back.
                          const auto i = static_cast<std::size_t>(connects_++);
                          return i < reconnects_.size() ? reconnects_[i] : nullptr;
                        }};
  LogCapture log_;
};

TEST_F(PrimitivesTest, PressSendsATapOnlyForAPosition) {
  // An absent position, as from a search that found nothing, must leave neither a command nor a
  // log line.
  EXPECT_FALSE(run_.Press(std::nullopt));
  EXPECT_THAT(device_->Commands(), IsEmpty());
  EXPECT_THAT(log_.Messages(), IsEmpty());
  EXPECT_TRUE(run_.Press(Position{450, 800}));
  run_.PressReturn();
  EXPECT_THAT(device_->Commands(), ElementsAre("input tap 450 800", "input keyevent KEYCODE_BACK"));
  EXPECT_THAT(log_.Messages(), ElementsAre("按了450 800", "按了返回."));
}

TEST_F(PrimitivesTest, SleepGoesThroughTheRunsClock) {
  const double start = clock_->Now();
  run_.Sleep();
  run_.Sleep(2.5);
  // 3.5 s is the default pause of 1 s plus 2.5 s, all of it on the virtual clock.
  EXPECT_DOUBLE_EQ(clock_->Elapsed(start), 3.5);
}

TEST_F(PrimitivesTest, DeviceShellGivesTheOutput) {
  device_->QueueShell([] { return std::string("1700000000.5\n"); });
  // The output comes back untouched, with its line end; trimming is up to the caller.
  EXPECT_EQ(run_.DeviceShell("date +%s.%N"), "1700000000.5\n");
  EXPECT_EQ(connects_, 0);
}

struct ShellFailureCase {
  DeviceErrorKind kind;
  const char* name;  // as logged; empty: no reconnect, handed to the caller
};

class DeviceShellFailure : public PrimitivesTest, public ::testing::WithParamInterface<ShellFailureCase> {};

// After a successful reconnect the call gives absent and does not resend the command, so the
// replacement has received nothing. Compare the failed reconnect below, after which the command is
// sent again.
TEST_P(DeviceShellFailure, ReconnectsForLinkFailuresAndHandsOnTheRest) {
  const auto [kind, name] = GetParam();
  // The kind is captured with an initializer because a structured binding could not be captured by
  // its plain name before C++20.
  device_->QueueShell([kind = kind]() -> std::string { throw DeviceError(kind, "broken link"); });
  reconnects_ = {replacement_};
  // A kind that is not a link failure reaches the caller as the same exception type, without a
  // reconnect.
  if (std::string(name).empty()) {
    EXPECT_THROW(run_.DeviceShell("input tap 1 2"), DeviceError);
    EXPECT_EQ(connects_, 0);
    return;
  }
  EXPECT_EQ(run_.DeviceShell("input tap 1 2"), std::nullopt);
  EXPECT_EQ(setting_.run.adbdevice, replacement_);
  EXPECT_THAT(replacement_->Commands(), IsEmpty());
  // The whole log in order: the error, the failed operation, the restart with the kind's name, the
  // success. An added or missing line fails the test.
  EXPECT_THAT(log_.Messages(), ElementsAre("broken link", "ADB操作失败. broken link",
                                           std::string("ADB异常(") + name + ")，尝试重启服务...",
                                           "ADB服务重启成功，设备重新连接"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceShellFailure,
                         ::testing::Values(ShellFailureCase{DeviceErrorKind::Timeout, "TimeoutError"},
                                           ShellFailureCase{DeviceErrorKind::ConnectionReset,
                                                            "ConnectionResetError"},
                                           ShellFailureCase{DeviceErrorKind::ClientFailure, "RuntimeError"},
                                           ShellFailureCase{DeviceErrorKind::ImageLibrary, "error"},
                                           ShellFailureCase{DeviceErrorKind::Other, ""}),
                         [](const auto& info) {
                           // GoogleTest accepts no empty test name, so the case without a logged
                           // name gets one here.
                           return *info.param.name ? std::string(info.param.name)
                                                   : std::string("NotReconnected");
                         });

// With the connector giving nullptr, the old handle stays in the settings and the loop goes round
// again: first attempt fails, reconnect 1 fails, second attempt on the same device answers "done".
// The command is therefore recorded twice.
TEST_F(PrimitivesTest, FailedReconnectRetriesTheCommandOnTheOldHandle) {
  device_->QueueShell([]() -> std::string { throw DeviceError(DeviceErrorKind::ConnectionReset, "reset"); });
  device_->QueueShell([] { return std::string("done"); });
  reconnects_ = {nullptr};
  EXPECT_EQ(run_.DeviceShell("input tap 1 2"), "done");
  EXPECT_EQ(connects_, 1);
  EXPECT_EQ(setting_.run.adbdevice, device_);
  EXPECT_THAT(device_->Commands(), ElementsAre("input tap 1 2", "input tap 1 2"));
}

TEST_F(PrimitivesTest, DeviceShellWithoutAHandleFailsTowardsTheCaller) {
  setting_.run.adbdevice = nullptr;
  // Caught by hand rather than with EXPECT_THROW, because the kind of the error is checked too. A
  // missing handle is not repaired here, unlike in ScreenShot, which reconnects.
  try {
    run_.DeviceShell("input tap 1 2");
    FAIL() << "no failure";
  } catch (const DeviceError& e) {
    EXPECT_EQ(e.kind(), DeviceErrorKind::AbsentHandle);
  }
  EXPECT_EQ(connects_, 0);
}

TEST(ShellAttempt, WatchdogGivesUpOnAHungCommandAndItsLateResultIsIgnored) {
  // Shared with the hung command's thread, which outlives this test.
  struct Gate {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
  };
  // Shared ownership is needed: the hung thread may still use the gate after this function has
  // returned, when a local object would be gone.
  auto gate = std::make_shared<Gate>();
  auto hung_device = std::make_shared<FakeDevice>();
  hung_device->QueueShell([gate] {
    std::unique_lock lock(gate->mutex);
    gate->released.wait(lock, [&] { return gate->release; });
    return std::string("late");
  });
  LogCapture log;

  // The command blocks on the gate, so the attempt can only end through the watchdog's 100 ms, far
  // below the client's 5 s.
  const ShellOutcome hung = RunShellAttempt(hung_device, "input tap 1 2", 5s, 100ms);
  ASSERT_TRUE(hung.failure);
  EXPECT_EQ(hung.failure->kind, DeviceErrorKind::Timeout);
  EXPECT_EQ(hung.failure->text, "外部检测: ADB命令执行超时");
  EXPECT_THAT(log.Messages(), ElementsAre("外部检测: ADB命令执行超时"));

  // The hung command finishes while the next attempt waits: its thread, the
  // last owner of its handle, has ended before the next command answers.
  const std::weak_ptr<FakeDevice> hung_alive = hung_device;
  hung_device.reset();
  auto device = std::make_shared<FakeDevice>();
  device->QueueShell([gate, hung_alive] {
    {
      // The flag is set under the mutex, so the waiting thread cannot miss the change between its
      // check and its wait. The block ends before the notification, so the woken thread finds the
      // mutex free.
      std::lock_guard lock(gate->mutex);
      gate->release = true;
    }
    gate->released.notify_all();
    // The bound turns a thread that does not end into a readable wrong answer instead of an
    // endless wait.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!hung_alive.expired() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    return std::string(hung_alive.expired() ? "second" : "the hung command never ended");
  });
  const ShellOutcome next = RunShellAttempt(device, "input tap 3 4", 5s, 5s);
  // The first command returned "late" while this attempt was waiting. Getting "second" shows that
  // a result belongs to its own attempt and not to whichever one is running.
  EXPECT_EQ(next.output, "second");
  EXPECT_FALSE(next.failure);
}

TEST_F(PrimitivesTest, ScreenShotGivesAPortraitFrame) {
  device_->QueueCapture(Frame(900, 1600));
  const cv::Mat frame = run_.ScreenShot();
  // A portrait frame of 900x1600 has 1600 rows and 900 columns; the sizes in the log are in that
  // order as well, height before width.
  EXPECT_EQ(frame.rows, 1600);
  EXPECT_EQ(frame.cols, 900);
  EXPECT_EQ(frame.type(), CV_8UC3);
  EXPECT_EQ(frame.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30));
}

// The lines are the complete expected log, compared in order.
struct BadCaptureCase {
  const char* name;
  FakeDevice::CaptureStep capture;
  std::vector<std::string> lines;
};

class BadCapture : public PrimitivesTest, public ::testing::WithParamInterface<BadCaptureCase> {};

// One bad capture is enough for a reconnect, and the result stays empty even though the reconnect
// succeeds. The next frame comes only with the caller's next call.
TEST_P(BadCapture, ReconnectsAndGivesAbsent) {
  device_->QueueCapture(GetParam().capture);
  reconnects_ = {replacement_};
  EXPECT_TRUE(run_.ScreenShot().empty());
  EXPECT_EQ(setting_.run.adbdevice, replacement_);
  EXPECT_EQ(log_.Messages(), GetParam().lines);
}

// Sizes are logged as rows, columns, channels: a 720x1280 image reads (1280, 720, 3). The
// landscape case has no game restart set, so the frame is handled like another wrong size and
// leads to a reconnect.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadCapture,
    ::testing::Values(BadCaptureCase{"Empty",
                                     [] { return std::vector<std::uint8_t>(); },
                                     {"截图数据为空！", "截图数据为空", "adb重启中...",
                                      "ADB服务重启成功，设备重新连接"}},
                      BadCaptureCase{"Undecodable",
                                     [] {
                                       auto png = Png(900, 1600);
                                       // Half of the bytes keep the PNG's header but lose image
                                       // data, which separates damaged data from the empty capture
                                       // above.
                                       png.resize(png.size() / 2);
                                       return png;
                                     },
                                     {"OpenCV解码失败：图像数据损坏", "图像解码失败", "adb重启中...",
                                      "ADB服务重启成功，设备重新连接"}},
                      BadCaptureCase{"WrongSize",
                                     Frame(720, 1280),
                                     {"截图尺寸错误: 期望(1600,900,3), 实际(1280, 720, 3).", "截图尺寸异常",
                                      "adb重启中...", "ADB服务重启成功，设备重新连接"}},
                      BadCaptureCase{"LandscapeWithoutARestart",
                                     Frame(1600, 900),
                                     {"截图尺寸错误: 当前(900, 1600, 3), 为横屏.", "截图尺寸异常",
                                      "adb重启中...", "ADB服务重启成功，设备重新连接"}},
                      BadCaptureCase{"ConnectionReset",
                                     []() -> std::vector<std::uint8_t> {
                                       throw DeviceError(DeviceErrorKind::ConnectionReset, "reset");
                                     },
                                     {"reset", "adb重启中...", "ADB服务重启成功，设备重新连接"}}),
    tarnell::tests::ByCaseName());

// The first reconnect fails and the second brings the replacement, so the call keeps trying until
// it has a handle. It still returns empty: the frame is left to the next capture.
TEST_F(PrimitivesTest, AbsentHandleReconnectsAtTheFirstCapture) {
  setting_.run.adbdevice = nullptr;
  reconnects_ = {nullptr, replacement_};
  EXPECT_TRUE(run_.ScreenShot().empty());
  EXPECT_EQ(connects_, 2);
  EXPECT_EQ(setting_.run.adbdevice, replacement_);
}

// A timeout alone does not count as a broken link for captures, whereas DeviceShell reconnects
// after one. The second capture uses the same handle.
TEST_F(PrimitivesTest, TimedOutCaptureIsRepeatedAtOnceWithoutReconnect) {
  device_->QueueCapture(
      []() -> std::vector<std::uint8_t> { throw DeviceError(DeviceErrorKind::Timeout, "slow"); });
  device_->QueueCapture(Frame(900, 1600));
  EXPECT_FALSE(run_.ScreenShot().empty());
  EXPECT_EQ(connects_, 0);
  EXPECT_EQ(device_->captures_taken(), 2);
}

TEST_F(PrimitivesTest, LandscapeFrameRestartsTheGameOncePerCaptureThenGivesThePortraitFrame) {
  device_->QueueCapture(Frame(1600, 900));
  device_->QueueCapture(Frame(1600, 900));
  device_->QueueCapture(Frame(900, 1600));
  std::vector<bool> restarts;
  // The restart ends by throwing RestartSignal. ScreenShot has to absorb it and capture again,
  // since this test calls it without a handler and expects a frame.
  run_.SetRestartGame([&](bool skip_screenshot) {
    restarts.push_back(skip_screenshot);
    throw RestartSignal{};
  });
  const cv::Mat frame = run_.ScreenShot();
  EXPECT_EQ(frame.rows, 1600);
  // Two landscape frames give two restarts, each asked to skip its screenshot; a capture taken
  // inside the restart would lead back into this same check.
  EXPECT_THAT(restarts, ElementsAre(true, true));
  EXPECT_EQ(connects_, 0);
  EXPECT_THAT(log_.Messages(), Contains("截图尺寸错误: 当前(900, 1600, 3), 为横屏."));
  EXPECT_THAT(log_.Messages(), Not(Contains("adb重启中...")));
}

// A link that never comes back, and a run that is asked to stop meanwhile.
struct StopCase {
  const char* name;
  bool shell;               // DeviceShell, else ScreenShot
  DeviceErrorKind failure;  // of every attempt
  int stop_at;              // the reconnect during which the stop is asked; 0: asked before the call
  int connects;             // reconnects tried in all
  int attempts;             // commands or captures tried in all
};

class StopDuringOutage : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopDuringOutage, GivesAbsentInsteadOfReconnectingForEver) {
  const StopCase c = GetParam();
  FarmConfig setting;
  // The stop event is created here because the run checks it between attempts; the device and the
  // connector are set to fail for good, so only the stop can end the call.
  setting.run.forcestoping = std::make_shared<StopEvent>();
  if (c.stop_at == 0) setting.run.forcestoping->Set();
  auto device = std::make_shared<FakeDevice>();
  setting.run.adbdevice = device;
  // More failures than a case should use up (two attempts at most), so the device does not run out
  // of them while the loop is still correct.
  for (int i = 0; i < 10; ++i) {
    device->QueueShell([kind = c.failure]() -> std::string { throw DeviceError(kind, "down"); });
    device->QueueCapture(
        [kind = c.failure]() -> std::vector<std::uint8_t> { throw DeviceError(kind, "down"); });
  }
  int connects = 0;
  DevicePrimitives run(setting, std::make_shared<VirtualClock>(),
                       [&](FarmConfig& s) -> std::shared_ptr<DeviceHandle> {
                         // The stop is asked from inside the reconnect, as if the user pressed
                         // stop during the outage. With stop_at 0 this does not match, because the
                         // count is already 1 at the first call.
                         if (++connects == c.stop_at) s.run.forcestoping->Set();
                         // Ends a loop that ignores the stop with an exception after a few extra
                         // rounds, so such a mistake fails the test and does not hang it.
                         if (connects > c.stop_at + 3)
                           throw std::runtime_error("still reconnecting long after the stop");
                         return nullptr;
                       });
  LogCapture log;

  if (c.shell) {
    EXPECT_EQ(run.DeviceShell("input tap 1 2"), std::nullopt);
    EXPECT_EQ(device->Commands().size(), static_cast<std::size_t>(c.attempts));
  } else {
    EXPECT_TRUE(run.ScreenShot().empty());
    EXPECT_EQ(device->captures_taken(), c.attempts);
  }
  EXPECT_EQ(connects, c.connects);
  // The message has to be the last one, so nothing is tried or logged after the stop was noticed.
  EXPECT_EQ(log.Messages().back(), "收到停止请求, 不再重连ADB.");
}

// With a stop at reconnect 2: attempt 1 fails, reconnect 1 fails, attempt 2 fails, reconnect 2
// asks for the stop and fails, and no third attempt follows. With the stop asked beforehand, the
// first attempt is still made, but its timeout leads to neither a repeat nor a reconnect.
INSTANTIATE_TEST_SUITE_P(
    Primitives, StopDuringOutage,
    ::testing::Values(
        StopCase{"CaptureReconnectsUntilTheStop", false, DeviceErrorKind::ClientFailure, 2, 2, 2},
        StopCase{"CaptureRepeatedAtOnceEndsAtTheStop", false, DeviceErrorKind::Timeout, 0, 0, 1},
        StopCase{"ShellReconnectsUntilTheStop", true, DeviceErrorKind::ConnectionReset, 2, 2, 2},
        StopCase{"ShellAfterTheStopDoesNotReconnect", true, DeviceErrorKind::Timeout, 0, 0, 1}),
    tarnell::tests::ByCaseName());

}  // namespace
