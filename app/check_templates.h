#pragma once
// `tarnell --check-templates [FRAME.png]`: every template name the program can
// ask for, whether its file is under resources/images/ and, given a frame, its
// best score there, as a table on the console.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vision/template_presence.h"

namespace tarnell::app {

struct TemplateFileState {
  std::string name;
  vision::TemplatePresence presence;
};
// The state of each name's file in `images`, in the order of `names`; shared
// by the console check and the checks before a run.
std::vector<TemplateFileState> CheckTemplateFiles(const std::vector<std::string>& names,
                                                  const std::filesystem::path& images);

// The table goes to `out`, an unreadable frame to `err`. 0 when every
// template is there and decodes, 1 when some are missing or unreadable
// (listed after the table), 2 when the frame cannot be read.
int CheckTemplates(const std::optional<std::filesystem::path>& frame, std::ostream& out, std::ostream& err);

}  // namespace tarnell::app
