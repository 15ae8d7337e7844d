#pragma once
// `tarnell --check-templates [FRAME.png]`: every template name the program can
// ask for, whether its file is under resources/images/ and, given a frame, its
// best score there, as a table on the console.
#include <filesystem>
#include <optional>
#include <ostream>

namespace tarnell::app {

// The table goes to `out`, an unreadable frame to `err`. 0 when no template
// is missing, 1 when some are (listed after the table), 2 when the frame
// cannot be read.
int CheckTemplates(const std::optional<std::filesystem::path>& frame, std::ostream& out, std::ostream& err);

}  // namespace tarnell::app
