/*
 * Opens the template tool either beside the panel, reusing a window already open under the same
 * owner, or alone, where the call runs the event loop until it ends.
 */
#include "panel/template_tool.h"

#include <QApplication>

#include "common/log_files.h"
#include "common/utf8_path.h"
#include "panel/template_tool_parts.h"
#include "panel/template_tool_window.h"

namespace tarnell::panel {
using namespace tarnell::common;

TemplateToolWindow* OpenTemplateTool(QWidget* owner,
                                     const std::optional<std::filesystem::path>& config_file) {
  if (auto* open =
          owner ? owner->findChild<TemplateToolWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr) {
    // The window found keeps the settings it was built with; config_file has no effect on this
    // path.
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* window = new TemplateToolWindow(ProductionTemplateToolParts(config_file), owner);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

int RunTemplateTool(const std::optional<std::string>& config_file) {
  RegisterConsoleHandler();
  RegisterFileHandler();
  std::optional<std::filesystem::path> config;
  if (config_file) config = Utf8Path(*config_file);
  // Lives on the stack until the event loop returns, so it must not be given the delete-on-close
  // attribute.
  TemplateToolWindow window(ProductionTemplateToolParts(config));
  window.show();
  return QApplication::exec();
}

}  // namespace tarnell::panel
