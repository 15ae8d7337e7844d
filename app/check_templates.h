#pragma once
// `tarnell --check-templates [FRAME.png]`: every template name the program can
// ask for, whether its file is under resources/images/ and, given a frame, its
// best score there, as a table on the console.
#include <filesystem>
#include <optional>
#include <ostream>

namespace tarnell::app {

// The table goes to `out`, an unreadable frame to `err`. 0 when every
// template is there and decodes, 1 when some are missing or unreadable
// (listed after the table), 2 when the frame cannot be read. What a run
// itself needs to know is vision::TemplateProblems.
int CheckTemplates(const std::optional<std::filesystem::path>& frame, std::ostream& out, std::ostream& err);

}  // namespace tarnell::app
