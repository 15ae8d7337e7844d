/*
 * Builds the whole CSV text in memory and saves it through QSaveFile, which replaces the target
 * only on commit, so a failed export leaves an existing file as it was.
 */
#include "panel/history_csv.h"

#include <QSaveFile>

namespace tarnell::panel {

QString CsvLine(const QStringList& fields) {
  QStringList quoted;
  for (const QString& field : fields) {
    const bool quote =
        field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r');
    // A quote inside a field is doubled: a"b becomes "a""b".
    quoted << (quote ? '"' + QString(field).replace("\"", "\"\"") + '"' : field);
  }
  return quoted.join(',') + "\r\n";
}

QString WriteCsv(const QString& file, const QStringList& heading, const std::vector<QStringList>& rows) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return out.errorString();
  QByteArray bytes("\xEF\xBB\xBF");
  bytes += CsvLine(heading).toUtf8();
  for (const QStringList& row : rows) bytes += CsvLine(row).toUtf8();
  if (out.write(bytes) != bytes.size() || !out.commit()) return out.errorString();
  return {};
}

}  // namespace tarnell::panel
