#pragma once
// What a simulated device answers to the services the ADB server opens on it.
// The ADB test device (adb_test_device.h) calls a handler from its own stream
// threads, one thread per open stream, so an implementation must be
// thread-safe. Build: library tarnell_sim_adb (sim/CMakeLists.txt adds this
// folder with add_subdirectory(adb)).
#include <cstdint>
#include <string>
#include <vector>

namespace tarnell::sim {

class ServiceHandler {
 public:
  virtual ~ServiceHandler() = default;
  // Output of a "shell:" service; `command` is the text after "shell:",
  // e.g. "input tap 450 800" or "date +%s.%N".
  virtual std::string Shell(const std::string& command) = 0;
  // Bytes answering a capture command (IsScreencapCommand of
  // screencap_answer.h): "screencap -p", "screencap", "screencap | gzip -1".
  virtual std::vector<std::uint8_t> ScreenCapture(const std::string& command) = 0;
};

}  // namespace tarnell::sim
