#pragma once
// Faults handed to a running tarnell-sim: every file named "*.faults" that
// appears in the inbox folder is read as a fault script (fault_script.h) and
// removed. A writer makes the file under another name and renames it, so no
// half-written script is read.
#include <filesystem>
#include <string>
#include <vector>

#include "sim/fault_script.h"

namespace tarnell::sim {

struct InboxDelivery {
  std::vector<FaultEvent> faults;   // of every good file, in the order of their names
  std::vector<std::string> errors;  // one per file that is not a fault script
};

// Takes what the folder holds now; a folder that does not exist holds nothing.
InboxDelivery TakeFaultInbox(const std::filesystem::path& folder);

}  // namespace tarnell::sim
