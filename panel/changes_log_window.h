#pragma once
// The change-log window shown on the first start of a new version.
#include <QString>

class QWidget;

namespace tarnell::panel {

// What the window shows for the file: its content read as UTF-8, or the error
// text when it is missing or cannot be read.
QString ChangesLogText(const QString& file);

// Opens the window on "CHANGES_LOG.md" of the working folder, owned by `owner`
// (may be null), and returns it; it deletes itself when the user closes it.
QWidget* ShowChangesLogWindow(QWidget* owner);

}  // namespace tarnell::panel
