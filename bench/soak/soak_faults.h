#pragma once
// The faults a soak draws from: every fault of the simulated game, handed to
// a running tarnell-sim through its fault inbox, and the two the soak does
// itself (the adb server and the emulator killed by their process ids), each
// with the log lines that show the program cured it.
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace tarnell::bench {

enum class SoakAction { SimulatorScript, KillAdbServer, KillEmulator };

struct SoakFault {
  std::string name;
  SoakAction action = SoakAction::SimulatorScript;
  std::string script;  // the fault-script line for the simulator ("landscape capture 1")
  // Armed as the lap starts (battle faults wait for the next battle) or at a moment drawn within the lap.
  bool at_lap_start = false;
  // Ways the log shows the cure: any one suffices, each a sequence of lines
  // that follow one another (not necessarily next to each other). Each begins
  // with a line that only this kind of fault brings about, so that the cure
  // of another fault, or a relaunch for another reason, is not counted. None:
  // the fault may leave the program nothing to cure; it is cured once met.
  std::vector<std::vector<std::string>> cures;
  int most_per_run = 0;  // 0: no limit
  // The cure counts only when it is complete within this time of the fault.
  std::chrono::seconds cure_window{180};
};

const std::vector<SoakFault>& SoakFaults();
// The fault named so, or nullptr.
const SoakFault* FindSoakFault(const std::string& name);

}  // namespace tarnell::bench
