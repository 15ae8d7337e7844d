#pragma once
// Which ports to try, and which emulator each probably belongs to, from what
// was found on the machine. Pure: the finding is done elsewhere.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/adb_device.h"
#include "device/detect/bluestacks_conf.h"
#include "device/emulator_family.h"
#include "device/process_table.h"

namespace tarnell::device {

// The emulator executables among the processes, each path once, in order.
std::vector<std::string> EmulatorsAmong(const std::vector<ProcessInfo>& processes);

// The port of a local ADB serial ("127.0.0.1:5555", "localhost:5555", or
// "emulator-5554", whose adb port is one above its console port).
std::optional<std::uint16_t> PortOfSerial(const std::string& serial);

struct DetectSources {
  std::vector<ProcessInfo> processes;
  std::vector<std::string> emulators;  // running ones first, then installed ones
  std::vector<BlueStacksInstance> bluestacks;
  std::vector<AdbDeviceEntry> server_devices;
  std::optional<std::uint16_t> configured_port;
};

struct PortCandidate {
  std::uint16_t port = 0;
  std::string source;    // where the port came from, for the user
  std::string emulator;  // the executable it probably belongs to; empty when unknown
};

// MuMu's instances listen at 16384 + 32 n; these are the first ones.
inline constexpr int kMuMuInstances = 8;

// Each port once, the first reason kept: the configured port, the ADB
// server's devices, BlueStacks' instances, MuMu's instance ports and its
// classic 7555, BlueStacks' default 5555.
std::vector<PortCandidate> CandidatePorts(const DetectSources& sources);

}  // namespace tarnell::device
