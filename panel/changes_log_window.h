#pragma once
// The change-log window shown on the first start of a new version.
#include <QString>
#include <filesystem>

class QWidget;

namespace tarnell::panel {

// What the window shows for the file: its content read as UTF-8, or the error
// text when it is missing or cannot be read.
QString ChangesLogText(const QString& file);

// "CHANGES_LOG.md" of the working folder when there is one, else the one
// shipped beside the program (under the resource base).
std::filesystem::path ChangesLogFile();

// Opens the window on ChangesLogFile(), owned by `owner`
// (may be null), and returns it; it deletes itself when the user closes it.
QWidget* ShowChangesLogWindow(QWidget* owner);

}  // namespace tarnell::panel
