/*
 * Picks a capture method by timing the candidates on the device itself. SpeedTestCapture passes
 * each method and the best result so far to TryMethod, which answers with a median, with nothing,
 * or with a link failure that ends the whole test. The order matters, since an earlier result sets
 * the limit at which later methods are cut off.
 */
#include "device/capture/capture_speed_test.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "common/log.h"
#include "device/capture/capture_decoding.h"
#include "device/device_failure.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

struct Trial {
  std::optional<double> median_ms;  // absent: the method made no frame, or lost
  bool link_failed = false;
};

struct Best {
  CaptureMethod method = CaptureMethod::Png;
  double ms = 0;
};

bool LinkFailure(DeviceErrorKind kind) {
  return kind == DeviceErrorKind::Timeout || kind == DeviceErrorKind::ConnectionReset;
}

// Works on a copy, as nth_element reorders it. The values must not be empty, so a trial needs at
// least one round. {30, 10, 20} gives 20; an even count gives the upper middle value.
double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// A round more than twice as slow as the best so far ends the method's
// trial: a slow PNG costs a device the better part of a second each time.
Trial TryMethod(DeviceHandle& device, CaptureMethod method, Clock& clock, int rounds,
                const std::optional<Best>& best) {
  const std::string_view name = CaptureMethodName(method);
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    try {
      const double start = clock.Now();
      // Decoding is timed too, since a method quick to transfer may be slow to decode.
      const DecodedCapture decoded = DecodeCapture(method, device.CaptureWith(method));
      if (decoded.frame.empty()) {
        LOG_DEBUG(fmt::format("截图测速 {}: 不可用, {}", name,
                              decoded.problem.empty() ? "数据无法解码" : decoded.problem));
        return {};
      }
      times.push_back((clock.Now() - start) * 1000);
    } catch (...) {
      const DeviceFailure failure = CurrentFailure();
      LOG_DEBUG(fmt::format("截图测速 {}: 不可用, {}", name, failure.text));
      // Any exception rules out this method, but only a time-out or reset stops the remaining
      // ones.
      return {std::nullopt, LinkFailure(failure.kind)};
    }
    // With a best median of 40 ms, a round of 81 ms ends the trial and one of 80 ms does not. The
    // first method has no bar.
    if (best && times.back() > 2 * best->ms) {
      LOG_DEBUG(fmt::format("截图测速 {}: {:.1f} ms, 慢于{}两倍以上, 不再测", name, times.back(),
                            CaptureMethodName(best->method)));
      return {};
    }
  }
  const double median = Median(times);
  LOG_DEBUG(fmt::format("截图测速 {}: {:.1f} ms (中位数, {}次)", name, median, rounds));
  return {median};
}

}  // namespace

CaptureMethod SpeedTestCapture(DeviceHandle& device, Clock& clock, int rounds) {
  // PNG last: the cheaper methods set the bar it is cut off at.
  std::vector<CaptureMethod> methods;
  // PNG is left out here so that it is not tested twice.
  for (const CaptureMethod method : device.OtherCaptureMethods())
    if (method != CaptureMethod::Png) methods.push_back(method);
  methods.push_back(CaptureMethod::Png);
  std::optional<Best> best;
  for (const CaptureMethod method : methods) {
    const Trial trial = TryMethod(device, method, clock, rounds, best);
    if (trial.link_failed) {
      // Drops even a method that had already won, so the choice below becomes PNG.
      best.reset();
      break;
    }
    // On a tie the earlier method stays, so PNG must be strictly faster to win.
    if (trial.median_ms && (!best || *trial.median_ms < best->ms)) best = Best{method, *trial.median_ms};
  }
  const CaptureMethod chosen = best ? best->method : CaptureMethod::Png;
  LOG_INFO(fmt::format("截图方式: {}", CaptureMethodName(chosen)));
  return chosen;
}

}  // namespace tarnell::device
