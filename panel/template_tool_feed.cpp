#include "panel/template_tool_feed.h"

#include <mutex>
#include <optional>

#include "common/stop_event.h"
#include "device/device_primitives.h"
#include "panel/background_job.h"

namespace tarnell::panel {
using namespace tarnell::common;
using namespace tarnell::device;

// Shared with the capture threads, which may outlive the window.
struct FrameFeed::Link {
  std::function<std::shared_ptr<FarmConfig>()> settings;
  Connector connect;
  std::shared_ptr<StopEvent> stop = std::make_shared<StopEvent>();
  bool busy = false;  // UI thread only: from a request until its frame is handed over
  std::mutex mutex;   // one capture at a time uses the record below
  std::shared_ptr<FarmConfig> setting;
  std::optional<DevicePrimitives> primitives;

  // Never throws: a record that cannot be built is logged and gives no frame.
  cv::Mat Capture() {
    try {
      return CaptureOrThrow();
    } catch (const std::exception& e) {
      LOG_ERROR(e.what());
      return {};
    }
  }

  cv::Mat CaptureOrThrow() {
    std::lock_guard lock(mutex);
    if (!primitives) {
      setting = settings();
      setting->run.forcestoping = stop;
      primitives.emplace(*setting, MakeSystemClock(), connect);
    }
    cv::Mat frame = primitives->ScreenShot();
    // A capture that had to reconnect gives nothing; the link is back now.
    if (frame.empty() && setting->run.adbdevice && !stop->IsSet()) frame = primitives->ScreenShot();
    return frame;
  }
};

FrameFeed::FrameFeed(std::shared_ptr<UiPost> post, std::function<std::shared_ptr<FarmConfig>()> settings,
                     Connector connect)
    : post_(std::move(post)), link_(std::make_shared<Link>()) {
  link_->settings = std::move(settings);
  link_->connect = std::move(connect);
}

FrameFeed::~FrameFeed() { link_->stop->Set(); }

bool FrameFeed::busy() const { return link_->busy; }

bool FrameFeed::request(std::function<void(cv::Mat)> done) {
  if (link_->busy) return false;
  link_->busy = true;
  std::shared_ptr<Link> link = link_;
  RunInBackground<cv::Mat>(
      post_, [link] { return link->Capture(); },
      [link, done = std::move(done)](cv::Mat frame) {
        link->busy = false;
        done(std::move(frame));
      });
  return true;
}

}  // namespace tarnell::panel
