/*
 * Passes shell commands and captures to the game, then plays the reply's transport outcome before
 * handing back its output. One mutex guards the capture options and the encoding total. A drop is
 * only flagged here, for the owner to collect.
 */
#include "sim/sim_service_handler.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace tarnell::sim {
using namespace tarnell::common;

SimServiceHandler::SimServiceHandler(std::shared_ptr<SimGame> game, ScreencapOptions screencap,
                                     double hang_seconds)
    : game_(std::move(game)), screencap_(screencap), hang_seconds_(hang_seconds) {}

void SimServiceHandler::Play(SimTransport transport) {
  if (transport == SimTransport::Hang) {
    std::this_thread::sleep_for(std::chrono::duration<double>(hang_seconds_));
  } else if (transport == SimTransport::Drop) {
    drop_requested_ = true;
  } else if (transport == SimTransport::Die) {
    // An emulator that crashes takes no time to say so.
    std::fflush(stdout);
    // SIGKILL cannot be caught and skips stdio's flush at exit, hence the flush just before it.
    std::raise(SIGKILL);
  }
}

std::string SimServiceHandler::Shell(const std::string& command) {
  SimShellReply reply = game_->Shell(command);
  Play(reply.transport);
  return reply.output;
}

std::vector<std::uint8_t> SimServiceHandler::ScreenCapture(const std::string& command) {
  ScreencapOptions screencap;
  {
    // Copied in a scope of its own: the capture callback below locks this same non-recursive
    // mutex, and encoding runs without holding it.
    std::lock_guard lock(mutex_);
    screencap = screencap_;
  }
  SimCaptureReply reply = game_->Capture([&](const cv::Mat& bgr) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> bytes =
        AnswerScreencap(command, bgr, screencap).value_or(std::vector<std::uint8_t>());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::lock_guard lock(mutex_);
    encoding_seconds_ += spent.count();
    return bytes;
  });
  Play(reply.transport);
  return reply.bytes;
}

void SimServiceHandler::SetScreencap(ScreencapOptions screencap) {
  std::lock_guard lock(mutex_);
  screencap_ = screencap;
}

double SimServiceHandler::EncodingSeconds() {
  std::lock_guard lock(mutex_);
  return encoding_seconds_;
}

// Reads and clears in one step, so a drop raised meanwhile is not lost; several before one call
// count as one.
bool SimServiceHandler::TakeDropRequest() { return drop_requested_.exchange(false); }

}  // namespace tarnell::sim
