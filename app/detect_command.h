#pragma once
// `tarnell --detect`: the emulators, ports and screens found on this machine,
// as a table on the console.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/detect/choice.h"

namespace tarnell::app {

// The table of answering devices, the ports that did not answer, and the
// recommended choice or what to do when there is none.
std::string FormatDetection(const std::vector<tarnell::device::DetectedDevice>& devices);

// Detects with the port of config.json (when there is one) among the
// candidates; 0 when a usable device was found, 1 when none.
int RunDetect(std::ostream& out);

}  // namespace tarnell::app
