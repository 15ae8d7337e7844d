#pragma once
// The statistics window's lap table as a CSV file: UTF-8 with a byte-order
// mark, so that spreadsheet programs on Windows read the Chinese headings.
#include <QString>
#include <QStringList>
#include <vector>

namespace tarnell::panel {

// One field quoted when it holds a comma, a quote or a line break.
QString CsvLine(const QStringList& fields);

// Writes the heading and the rows to `file`; the error text, or empty when written.
QString WriteCsv(const QString& file, const QStringList& heading, const std::vector<QStringList>& rows);

}  // namespace tarnell::panel
