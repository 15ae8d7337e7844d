/*
 * Turns what is found on the machine into a ranked list of probed ports. GatherSources reaches the
 * system through the functions in DetectEnv, CandidatePorts makes ports of the result, and
 * DetectDevices probes them one after another before ranking. The order inside GatherSources
 * matters: the executables are collected first, then decide which BlueStacks configurations are
 * read and whose adb may start the server. AnsweringPorts takes the same path but stops at the
 * bare answer.
 */
#include "device/detect/detection.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/utf8_path.h"
#include "device/detect/install_folders.h"
#include "device/detect/port_listener_emulator.h"
#include "device/emulator_control.h"
#include "device/emulator_path_check.h"
#include "device/executable_path.h"
#include "device/port_listener.h"
#include "device/shell_words.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> OfFamily(const std::vector<std::string>& emulators, EmulatorFamily family) {
  std::vector<std::string> of;
  std::copy_if(emulators.begin(), emulators.end(), std::back_inserter(of),
               [&](const std::string& exe) { return FamilyOf(exe) == family; });
  return of;
}

// An exception from the first listing leads to the start attempt below; one from that attempt
// gives an empty list, so detection goes on with the other ports.
std::vector<AdbDeviceEntry> ServerDevices(const DetectEnv& env, const std::vector<std::string>& emulators) {
  try {
    return ListAdbDevices(env.server);
  } catch (const std::exception&) {
  }
  // No server yet: the first emulator's own adb starts one, as a run would.
  const auto adb = std::find_if(emulators.begin(), emulators.end(), [](const std::string& exe) {
    return !ExistingFiles({AdbPathBeside(exe)}).empty();
  });
  if (adb == emulators.end() || !env.runner) return {};
  try {
    const auto quoted = QuoteForShell(AdbPathBeside(*adb));
    if (!quoted) return {};
    CMDLine(*env.runner, *quoted + " start-server");
    return ListAdbDevices(env.server);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

DetectEnv SystemDetectEnv() {
  auto table = MakeSystemProcessTable();
  // Filled by position: the order must follow DetectEnv's fields, and the last braces leave the
  // server address at its default.
  return {[table] { return table->List(); },
          [] { return ExistingFiles(UsualEmulatorPaths()); },
          ReadFile,
          ListeningProcess,
          MakeSystemProcessRunner(),
          {}};
}

DetectSources GatherSources(const DetectEnv& env, std::optional<std::uint16_t> configured_port) {
  DetectSources sources;
  sources.configured_port = configured_port;
  if (env.processes) sources.processes = env.processes();
  // Running emulators go in first and installed ones are appended only when not already there, so
  // a lookup that takes the first match prefers a running one.
  sources.emulators = EmulatorsAmong(sources.processes);
  for (const std::string& exe :
       env.installed_emulators ? env.installed_emulators() : std::vector<std::string>{}) {
    const bool seen = std::any_of(sources.emulators.begin(), sources.emulators.end(),
                                  [&](const std::string& found) { return SameExecutable(found, exe); });
    if (!seen) sources.emulators.push_back(exe);
  }
  for (const auto& place : BlueStacksConfPlaces(OfFamily(sources.emulators, EmulatorFamily::BlueStacks))) {
    // A missing reader and an unreadable file are treated alike: that place is skipped.
    const auto text = env.read_file ? env.read_file(place) : std::nullopt;
    if (!text) continue;
    for (const BlueStacksInstance& instance : ParseBlueStacksConf(*text))
      sources.bluestacks.push_back(instance);
  }
  sources.server_devices = ServerDevices(env, sources.emulators);
  return sources;
}

std::vector<DetectedDevice> DetectDevices(const DetectEnv& env, const std::string& package,
                                          std::optional<std::uint16_t> configured_port) {
  const DetectSources sources = GatherSources(env, configured_port);
  std::vector<DetectedDevice> devices;
  for (PortCandidate candidate : CandidatePorts(sources)) {
    ProbeResult probe = ProbePort(candidate.port, package, env.server);
    // Looked up only for a port that answers. When no emulator is found for the listener, the
    // guess CandidatePorts made stays in place.
    const auto listener = probe.answers && env.listener ? env.listener(candidate.port) : std::nullopt;
    if (listener) {
      if (auto emulator = EmulatorOfListener(*listener, sources.processes, sources.emulators))
        candidate.emulator = std::move(*emulator);
    }
    devices.push_back({std::move(candidate), std::move(probe)});
  }
  return Ranked(std::move(devices));
}

std::vector<std::uint16_t> AnsweringPorts(const DetectEnv& env) {
  std::vector<std::uint16_t> ports;
  // No configured port is passed, so that one is tried only if another source names it too.
  for (const PortCandidate& candidate : CandidatePorts(GatherSources(env, std::nullopt)))
    if (ProbeAnswer(candidate.port, env.server).answers) ports.push_back(candidate.port);
  return ports;
}

}  // namespace tarnell::device
