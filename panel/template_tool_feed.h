#pragma once
// The template tool's captures: the configured emulator reached through the
// program's own connection recovery and capture primitive, each capture on a
// thread of its own so the window never waits for the device.
#include <functional>
#include <memory>
#include <opencv2/core.hpp>

#include "common/farm_config.h"
#include "device/device_handle.h"
#include "panel/ui_post.h"

namespace tarnell::panel {

class FrameFeed {
 public:
  // `settings` gives the record whose emulator path and port the connection
  // uses; it is called once, on the first capture's thread.
  FrameFeed(std::shared_ptr<UiPost> post, std::function<std::shared_ptr<common::FarmConfig>()> settings,
            device::Connector connect);
  // A capture under way stops reconnecting once its present attempt ends.
  ~FrameFeed();
  FrameFeed(const FrameFeed&) = delete;
  FrameFeed& operator=(const FrameFeed&) = delete;

  // UI thread. Starts a capture unless one is under way (false then).
  // `done` gets the 900 x 1600 frame on the UI thread, or an empty one when
  // the device gave none (the log says why).
  bool request(std::function<void(cv::Mat)> done);
  bool busy() const;

 private:
  struct Link;
  std::shared_ptr<UiPost> post_;
  std::shared_ptr<Link> link_;
};

}  // namespace tarnell::panel
