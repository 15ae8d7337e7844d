/*
 * Collects the waiting fault scripts into one delivery: the files are listed, sorted by name, and
 * then each is read, deleted and parsed.
 */
#include "sim/fault_inbox.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tarnell::sim {

namespace fs = std::filesystem;

InboxDelivery TakeFaultInbox(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With ec, a missing folder gives an empty loop instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == ".faults") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  InboxDelivery delivery;
  for (const fs::path& file : files) {
    std::string text;
    {
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Removed before parsing, so that a bad script does not come back with the next call.
    fs::remove(file, ec);
    std::string bad_line;
    const auto faults = ParseFaultScript(text, &bad_line);
    if (!faults) {
      delivery.errors.push_back(file.filename().string() + ": bad fault line: " + bad_line);
      continue;
    }
    delivery.faults.insert(delivery.faults.end(), faults->begin(), faults->end());
  }
  return delivery;
}

}  // namespace tarnell::sim
