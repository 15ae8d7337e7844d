#pragma once
// Detection as a whole: what runs and is installed, the ports to try, and
// each one probed. Blocks for a few seconds; needs no event loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/adb_host_connection.h"
#include "device/detect/choice.h"
#include "device/process_runner.h"
#include "device/process_table.h"

namespace tarnell::device {

// What detection reaches outside itself; tests replace the parts.
struct DetectEnv {
  std::function<std::vector<ProcessInfo>()> processes;
  std::function<std::vector<std::string>()> installed_emulators;
  // A file's whole text, absent when it cannot be read.
  std::function<std::optional<std::string>(const std::filesystem::path&)> read_file;
  // The process listening at a port, which names the emulator answering there.
  std::function<std::optional<std::int64_t>(std::uint16_t)> listener;
  // Starts the ADB server with an emulator's adb when none runs yet.
  std::shared_ptr<ProcessRunner> runner;
  AdbServerAddress server;
};

DetectEnv SystemDetectEnv();

DetectSources GatherSources(const DetectEnv& env, std::optional<std::uint16_t> configured_port);
// Every candidate probed, ranked (choice.h); an answering one names the
// emulator whose process listens at its port, when that is known.
std::vector<DetectedDevice> DetectDevices(const DetectEnv& env, const std::string& package,
                                          std::optional<std::uint16_t> configured_port = std::nullopt);
// The candidate ports where a device answers.
std::vector<std::uint16_t> AnsweringPorts(const DetectEnv& env);

}  // namespace tarnell::device
