#pragma once
// What the template tool's window keeps to itself and its tests wait for.
#include <QLabel>
#include <QString>

#include "panel/template_tool_feed.h"
#include "panel/template_tool_window.h"

namespace tarnell::tests {

struct TemplateToolAccess {
  // A capture is under way; its frame has not reached the window yet.
  static bool capturing(const panel::TemplateToolWindow& window) { return window.feed_->busy(); }
  static bool checks_running(const panel::TemplateToolWindow& window) { return window.checks_running_; }
};

// The window's status line, as the user reads it.
inline QString StatusLine(const panel::TemplateToolWindow& window) {
  return window.findChild<QLabel*>("template_status")->text();
}

}  // namespace tarnell::tests
