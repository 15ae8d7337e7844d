#pragma once
// Opening an address in the system's default browser.
#include <optional>
#include <string>
#include <vector>

namespace tarnell::panel {

struct BrowserCommand {
  std::string program;
  std::vector<std::string> arguments;
};

// The command that opens `url` on this system; absent on Windows, where the
// shell's "open" action is used instead of a command.
std::optional<BrowserCommand> BrowserCommandFor(const std::string& url);
// Starts the browser without waiting; false when it could not be started.
bool OpenInBrowser(const std::string& url);

}  // namespace tarnell::panel
