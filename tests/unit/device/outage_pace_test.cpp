// The device link's retry loops over faults that fail at once (no adb, no
// emulator, a device that comes back broken), for ten minutes of virtual
// time: the calls they make outside keep a bounded pace, and the run's stop
// ends them. A loop that does not pause never lets the virtual time pass; the
// cap on calls ends it then, and the pace check fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "common/stop_event.h"
#include "device/device_primitives.h"
#include "device/emulator_control.h"
#include "tests/kit/log_capture.h"
#include "tests/support/case_names.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::tests;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kMinute = 60;
constexpr double kStopAt = 10 * kMinute;
constexpr std::size_t kCallCap = 20000;
// One capture or command and one reconnect of a few commands each 5 s.
constexpr std::size_t kCallsPerMinute = 60;

// The moments, in virtual time, of every call the loops make outside.
struct Outside {
  std::mutex mutex;
  std::vector<double> calls;
  std::shared_ptr<StopEvent> stop = std::make_shared<StopEvent>();
  double now = 0;

  void Call() {
    std::lock_guard lock(mutex);
    calls.push_back(now);
    if (calls.size() >= kCallCap) stop->Set();
  }
  // The most calls in any minute after the first.
  std::size_t BusiestMinute() {
    std::lock_guard lock(mutex);
    std::size_t most = 0;
    for (auto from = calls.begin(); from != calls.end(); ++from) {
      if (*from < kMinute) continue;
      most = std::max<std::size_t>(most, std::upper_bound(from, calls.end(), *from + kMinute) - from);
    }
    return most;
  }
};

// Virtual time that asks the run to stop once it passes kStopAt.
class OutageClock final : public Clock {
 public:
  explicit OutageClock(Outside& outside) : outside_(outside) {}
  double Now() override {
    std::lock_guard lock(outside_.mutex);
    return outside_.now;
  }
  void Sleep(double seconds) override {
    std::lock_guard lock(outside_.mutex);
    outside_.now += std::max(seconds, 0.0);
    if (outside_.now >= kStopAt) outside_.stop->Set();
  }

 private:
  Outside& outside_;
};

class BrokenDevice final : public DeviceHandle {
 public:
  explicit BrokenDevice(Outside& outside) : outside_(outside) {}
  std::string Serial() const override { return "127.0.0.1:16384"; }
  std::string Shell(const std::string&, std::chrono::milliseconds) override {
    outside_.Call();
    throw DeviceError(DeviceErrorKind::ConnectionReset, "Connection reset by peer");
  }
  std::vector<std::uint8_t> ScreenCapture() override {
    outside_.Call();
    throw DeviceError(DeviceErrorKind::ClientFailure, "截图数据为空");
  }

 private:
  Outside& outside_;
};

// An emulator that never answers: every connect is refused.
class RefusingRunner final : public ProcessRunner {
 public:
  explicit RefusingRunner(Outside& outside) : outside_(outside) {}
  CommandResult RunShell(const std::string& command_line, std::chrono::milliseconds) override {
    outside_.Call();
    if (command_line.find(" connect ") != std::string::npos) return {1, "", "Connection refused"};
    return {};
  }
  void StartDetached(const std::string&, const std::string&) override { outside_.Call(); }

 private:
  Outside& outside_;
};

enum class Link { NoAdb, NoEmulator, ComesBackBroken };

struct OutageCase {
  const char* name;
  bool shell;  // DeviceShell, else ScreenShot
  Link link;
};

class OutagePace : public ::testing::TestWithParam<OutageCase> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnell-outage-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    setting_.run.forcestoping = outside_.stop;
    setting_.options.adbport = 16384;
    setting_.run.adbdevice = std::make_shared<BrokenDevice>(outside_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  Connector MakeLink(Link link) {
    if (link == Link::ComesBackBroken) {
      return [this](FarmConfig&) -> std::shared_ptr<DeviceHandle> {
        outside_.Call();
        return std::make_shared<BrokenDevice>(outside_);
      };
    }
    if (link == Link::NoEmulator) {
      std::ofstream(folder_ / "HD-Adb.exe") << "";
      setting_.options.emupath = (folder_ / "HD-Player.exe").string();
    }
    ConnectionEnv env{std::make_shared<RefusingRunner>(outside_), clock_,
                      [this]() -> std::vector<std::shared_ptr<DeviceHandle>> {
                        outside_.Call();
                        throw std::runtime_error("connecting to adb server: Network unreachable");
                      }};
    return MakeConnector(std::move(env));
  }

  fs::path folder_;
  Outside outside_;
  std::shared_ptr<OutageClock> clock_ = std::make_shared<OutageClock>(outside_);
  FarmConfig setting_;
  LogCapture log_;
};

TEST_P(OutagePace, KeepsABoundedPaceUntilTheStop) {
  const OutageCase c = GetParam();
  DevicePrimitives run(setting_, clock_, MakeLink(c.link));
  // As the engine does: an absent result is looked at, then the device asked again.
  while (!outside_.stop->IsSet()) {
    if (c.shell) {
      EXPECT_EQ(run.DeviceShell("input tap 1 2"), std::nullopt);
    } else {
      EXPECT_TRUE(run.ScreenShot().empty());
    }
  }
  const std::size_t calls = outside_.calls.size();
  ASSERT_LT(calls, kCallCap) << "the loop went on without pausing";
  EXPECT_GE(clock_->Now(), kStopAt);
  EXPECT_LE(outside_.BusiestMinute(), kCallsPerMinute);
  // Still trying after ten minutes, as a link that may come back must.
  EXPECT_GE(std::count_if(outside_.calls.begin(), outside_.calls.end(),
                          [](double at) { return at >= kStopAt - kMinute; }),
            2);
  EXPECT_EQ(log_.Messages().back(), "收到停止请求, 不再重连ADB.");
}

INSTANTIATE_TEST_SUITE_P(
    Loops, OutagePace,
    ::testing::Values(OutageCase{"CaptureWithoutAdb", false, Link::NoAdb},
                      OutageCase{"CaptureWithoutEmulator", false, Link::NoEmulator},
                      OutageCase{"CaptureOnADeviceThatComesBackBroken", false, Link::ComesBackBroken},
                      OutageCase{"ShellWithoutAdb", true, Link::NoAdb},
                      OutageCase{"ShellWithoutEmulator", true, Link::NoEmulator},
                      OutageCase{"ShellOnADeviceThatComesBackBroken", true, Link::ComesBackBroken}),
    ByCaseName());

// On the system clock the longest pause is cut short by the stop.
TEST(OutageStop, EndsALongPauseOfTheSystemClockAtOnce) {
  FarmConfig setting;
  setting.run.forcestoping = std::make_shared<StopEvent>();
  std::atomic<int> connects = 0;
  DevicePrimitives run(setting, MakeSystemClock(), [&](FarmConfig&) -> std::shared_ptr<DeviceHandle> {
    ++connects;
    return nullptr;
  });
  LogCapture log;
  std::chrono::steady_clock::time_point asked;
  std::thread stopper([&] {
    // Pauses of 0, 0.5, 1 and 2 s come first; the stop falls into the 4 s one.
    while (connects < 4) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);
    asked = std::chrono::steady_clock::now();
    setting.run.forcestoping->Set();
  });
  EXPECT_TRUE(run.ScreenShot().empty());
  const auto returned = std::chrono::steady_clock::now();
  stopper.join();
  EXPECT_EQ(connects, 4);
  EXPECT_LT(returned - asked, 1s);
  EXPECT_EQ(log.Messages().back(), "收到停止请求, 不再重连ADB.");
}

}  // namespace
