#pragma once
// Opening the template tool: from the panel's "模板工具" button, or alone
// from the command line.
#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace tarnell::panel {

class TemplateToolWindow;

// Shows the tool with the program's parts as a window of `owner`, deleted when
// closed; a tool already open there is raised instead. `config_file`: the
// settings to connect with (config.json when absent).
TemplateToolWindow* OpenTemplateTool(QWidget* owner,
                                     const std::optional<std::filesystem::path>& config_file = std::nullopt);

// `tarnell --templates`: the tool as the only window, its log on the console
// and in the log file, until it is closed. Needs the QApplication; gives the
// exit status.
int RunTemplateTool(const std::optional<std::string>& config_file = std::nullopt);

}  // namespace tarnell::panel
