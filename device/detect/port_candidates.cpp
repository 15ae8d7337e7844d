/*
 * Merges the hints about ports into one list without duplicates. CandidatePorts feeds a
 * CandidateList in a fixed order, which decides whose reason survives, and each new port is paired
 * with an emulator from the sources where one can be told. PortOfSerial brings ADB serials down to
 * the same plain port numbers.
 */
#include "device/detect/port_candidates.h"

#include <fmt/format.h>

#include <algorithm>

#include "device/executable_path.h"
#include "device/shell_words.h"

namespace tarnell::device {

namespace {

constexpr std::uint16_t kMuMuFirstPort = 16384, kMuMuPortStep = 32, kMuMuClassicPort = 7555,
                        kBlueStacksDefaultPort = 5555;

std::optional<std::uint16_t> PortOf(const std::string& text) {
  const auto port = AdbPortText(text);
  if (!port) return std::nullopt;
  // Neither std::stoi nor the cast checks for 16 bits, so this relies on AdbPortText passing only
  // numbers that fit.
  return static_cast<std::uint16_t>(std::stoi(*port));
}

// The first emulator of the family; without a family, the only emulator found.
std::string EmulatorFor(const DetectSources& sources, std::optional<EmulatorFamily> family) {
  // With two or more emulators found nothing here tells them apart, so the name stays empty.
  if (!family) return sources.emulators.size() == 1 ? sources.emulators.front() : "";
  for (const std::string& exe : sources.emulators)
    if (FamilyOf(exe) == family) return exe;
  return "";
}

// Holds a reference to the sources, which must outlive it.
class CandidateList {
 public:
  explicit CandidateList(const DetectSources& sources) : sources_(sources) {}
  void Add(std::uint16_t port, std::string source, std::optional<EmulatorFamily> family) {
    const bool known = std::any_of(list_.begin(), list_.end(), [&](const auto& c) { return c.port == port; });
    // A later hint for a known port is dropped whole, family included: a configured 5555 keeps its
    // own source text when the BlueStacks default 5555 is added.
    if (!known) list_.push_back({port, std::move(source), EmulatorFor(sources_, family)});
  }
  std::vector<PortCandidate> Take() { return std::move(list_); }

 private:
  const DetectSources& sources_;
  std::vector<PortCandidate> list_;
};

}  // namespace

std::vector<std::string> EmulatorsAmong(const std::vector<ProcessInfo>& processes) {
  std::vector<std::string> found;
  for (const ProcessInfo& p : processes) {
    if (!FamilyOf(p.path)) continue;
    const bool seen =
        std::any_of(found.begin(), found.end(), [&](const auto& f) { return SameExecutable(f, p.path); });
    if (!seen) found.push_back(p.path);
  }
  return found;
}

std::optional<std::uint16_t> PortOfSerial(const std::string& serial) {
  for (const char* host : {"127.0.0.1:", "localhost:"}) {
    if (serial.starts_with(host)) return PortOf(serial.substr(std::string_view(host).size()));
  }
  constexpr std::string_view emulator = "emulator-";
  if (!serial.starts_with(emulator)) return std::nullopt;
  const auto console = PortOf(serial.substr(emulator.size()));
  // 65535 + 1 would wrap to port 0 in 16 bits.
  if (!console || *console == 65535) return std::nullopt;
  return static_cast<std::uint16_t>(*console + 1);
}

std::vector<PortCandidate> CandidatePorts(const DetectSources& sources) {
  CandidateList list(sources);
  if (sources.configured_port) list.Add(*sources.configured_port, "当前设置", std::nullopt);
  for (const AdbDeviceEntry& device : sources.server_devices) {
    // Serials of another form, such as a USB device's, give no port and are passed over.
    if (const auto port = PortOfSerial(device.serial)) list.Add(*port, "adb设备列表", std::nullopt);
  }
  for (const BlueStacksInstance& instance : sources.bluestacks)
    list.Add(instance.port, "BlueStacks实例" + instance.name, EmulatorFamily::BlueStacks);
  // With 8 instances n runs from 0 to 7, giving 16384, 16416 and so on up to 16384 + 224 = 16608.
  for (int n = 0; n < kMuMuInstances; ++n)
    list.Add(static_cast<std::uint16_t>(kMuMuFirstPort + kMuMuPortStep * n), fmt::format("MuMu实例{}", n),
             EmulatorFamily::MuMu);
  list.Add(kMuMuClassicPort, "MuMu旧版端口", EmulatorFamily::MuMu);
  list.Add(kBlueStacksDefaultPort, "BlueStacks默认端口", EmulatorFamily::BlueStacks);
  return list.Take();
}

}  // namespace tarnell::device
