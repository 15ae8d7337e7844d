#include "vision/chest_open.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log.h"
#include "common/template_literal.h"
#include "vision/chest_timing.h"
#include "vision/template_match.h"

namespace tarnell::vision {
using namespace tarnell::common;

namespace {
constexpr double kSamplePause = 0.2;
constexpr size_t kSamplesBeforeFit = 20;
constexpr double kTapLatency = 0.27;
constexpr double kPauseAfterTap = 3.0;
constexpr double kScreenWidth = 900.0;
constexpr const char* kTapCommand = "input tap 527 920";

std::optional<double> DeviceClock(const ChestOpenIo& io) {
  const auto text = io.device_shell("date +%s.%N");
  if (!text) return std::nullopt;
  return ParseDeviceClock(*text);
}

std::string OrNone(const std::optional<int>& value) { return value ? std::to_string(*value) : "None"; }

class ChestTimer {
 public:
  explicit ChestTimer(const ChestOpenIo& io) : io_(io) {}

  void Run() {
    LOG_INFO("开始智能开箱(?)...");
    t0_ = DeviceClock(io_);
    while (times_.size() < kSamplesBeforeFit) {
      if (GivesUp() || !Sample()) return;
    }
    while (!GivesUp()) {
      DecideAndTap();
      const cv::Mat capture = io_.screen_shot();
      if (!capture.empty() && !CheckIf(capture, "chestOpening"_tpl)) return;
      if (GivesUp() || !Sample()) return;
    }
  }

 private:
  // True (and logged) when the run stops or the chest has run out of time: a
  // lock that stays up, or a cursor never seen, must not hold the run.
  bool GivesUp() const {
    if (io_.stop_requested && io_.stop_requested()) {
      LOG_INFO("收到停止请求, 中止智能开箱.");
      return true;
    }
    if (io_.deadline && io_.clock.Now() > *io_.deadline) {
      LOG_INFO("开箱用时过久, 中止智能开箱.");
      return true;
    }
    return false;
  }

  // One sampling pass; false once the lock screen is seen to be gone.
  bool Sample() {
    io_.clock.Sleep(kSamplePause);
    const auto t = DeviceClock(io_);
    const cv::Mat capture = io_.screen_shot();
    if (!t0_) t0_ = t;
    if (capture.empty()) return true;
    const auto x = t ? getCursorCoordinates(capture) : std::nullopt;
    if (!x) return static_cast<bool>(CheckIf(capture, "chestOpening"_tpl));
    times_.push_back(*t - *t0_);
    positions_.push_back(*x / kScreenWidth);
    LOG_DEBUG(fmt::format("t={}, x={}", times_.back(), *x));
    return true;
  }

  void DecideAndTap() {
    const auto fit = calculSpd(times_, positions_);
    if (!fit || !(fit->p > 0)) {
      LOG_DEBUG("周期拟合失败, 本轮不点击.");
      return;
    }
    const double speed = 2 / fit->p * kScreenWidth;
    LOG_DEBUG(fmt::format("s = {}", speed));
    const double sent = io_.clock.Now();
    const auto t = DeviceClock(io_);
    const double read = io_.clock.Now();
    // The tap reaches the device a command's transit after it is sent, on top
    // of the input latency the allowance stands for.
    const double command_cost = std::max(0.0, read - sent);
    const cv::Mat capture = io_.screen_shot();
    if (!t || capture.empty()) {
      LOG_DEBUG("时间或截图获取失败, 本轮不点击.");
      return;
    }
    const double elapsed = *t - *t0_;
    const auto x = getCursorCoordinates(capture);
    const auto target = findWidestRectMid(capture);
    LOG_DEBUG(fmt::format("理论点: {}", triangularWave(elapsed, fit->p, fit->c) * kScreenWidth));
    LOG_DEBUG(fmt::format("起始点: {}", OrNone(x)));
    LOG_DEBUG(fmt::format("目标点: {}", OrNone(target)));
    if (!x || !target) return;
    double u = std::fmod(elapsed - fit->c, fit->p);
    if (u < 0) u += fit->p;
    const bool moving_right = u < fit->p / 2;
    LOG_DEBUG(moving_right ? "先向右再向左" : "先向左再向右");
    const double wait = CursorWait(*x, *target, moving_right, speed);
    // The wait counts from the clock reading; the capture's transfer, its
    // decoding and the two searches have used part of it already.
    const double spent = std::max(0.0, io_.clock.Now() - read);
    if (wait > kTapLatency + command_cost + spent) {
      LOG_DEBUG(fmt::format("预计等待 {}", wait));
      io_.clock.Sleep(wait - kTapLatency - command_cost - spent);
      io_.device_shell(kTapCommand);
      io_.clock.Sleep(kPauseAfterTap);
    } else {
      LOG_DEBUG(fmt::format("等待时间过短: {}", wait));
    }
  }

  const ChestOpenIo& io_;
  std::optional<double> t0_;
  std::vector<double> times_;
  std::vector<double> positions_;
};
}  // namespace

void ChestOpen(const ChestOpenIo& io) { ChestTimer(io).Run(); }

}  // namespace tarnell::vision
