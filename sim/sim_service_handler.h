#pragma once
// The simulated game behind the ADB test device (tarnell-sim). Transport
// faults the game asks for are played on the real link: a hung command
// answers only after `hang_seconds`, a dropped one asks the owner to drop
// the device's connections (see TakeDropRequest), a dying device ends this
// process at once with SIGKILL, before it answers. Captures answer as
// `screencap` says (screencap_answer.h).
#include <atomic>
#include <memory>
#include <mutex>

#include "sim/adb/screencap_answer.h"
#include "sim/adb/service_handler.h"
#include "sim/sim_game.h"

namespace tarnell::sim {

class SimServiceHandler final : public ServiceHandler {
 public:
  explicit SimServiceHandler(std::shared_ptr<SimGame> game, ScreencapOptions screencap = {},
                             double hang_seconds = 30);

  std::string Shell(const std::string& command) override;
  std::vector<std::uint8_t> ScreenCapture(const std::string& command) override;

  // Captures from now on answer as `screencap` says.
  void SetScreencap(ScreencapOptions screencap);

  // The time captures spent encoding their answers so far: the device's own
  // share of a capture.
  double EncodingSeconds();

  // True once after a command met a "drop" fault.
  bool TakeDropRequest();

 private:
  void Play(SimTransport transport);

  std::shared_ptr<SimGame> game_;
  std::mutex mutex_;
  ScreencapOptions screencap_;
  double encoding_seconds_ = 0;
  double hang_seconds_;
  std::atomic<bool> drop_requested_{false};
};

}  // namespace tarnell::sim
