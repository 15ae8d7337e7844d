/*
 * Finds the change log, reads it as text and opens it in a read-only window. Failures come back
 * from the reading step as ordinary text, so the window opens either way and shows the reason in
 * place of the content.
 */
#include "panel/changes_log_window.h"

#include <QFile>
#include <QFont>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "common/resource_path.h"
#include "common/user_files_folder.h"
#include "common/utf8_path.h"

namespace tarnell::panel {
using namespace tarnell::common;

QString ChangesLogText(const QString& file) {
  if (!QFile::exists(file)) return "错误：未找到CHANGES_LOG.md文件";
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return "读取文件时出错: " + in.errorString();
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) return "读取文件时出错: " + in.errorString();
  QStringDecoder decode(QStringDecoder::Utf8);
  // The decoder does its work when the result is converted to a QString, so hasError has to be
  // asked after this line.
  const QString text = decode(bytes);
  if (decode.hasError()) return "读取文件时出错: 文件不是有效的UTF-8文本";
  return text;
}

std::filesystem::path ChangesLogFile() {
  std::filesystem::path own = UserFilePath("CHANGES_LOG.md");
  std::error_code ec;
  // The error_code overload returns false on a failed check instead of throwing, which leads on to
  // the shipped file.
  if (std::filesystem::exists(own, ec)) return own;
  return ResourcePath("CHANGES_LOG.md");
}

QWidget* ShowChangesLogWindow(QWidget* owner) {
  auto* window = new QWidget(owner, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName("changes_log_window");
  window->setWindowTitle("更新日志");
  window->resize(700, 500);

  auto* view = new QPlainTextEdit(window);
  view->setObjectName("changes_log_text");
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view->setFont(QFont("Segoe UI", 10));
  view->document()->setDocumentMargin(10);
  view->setPlainText(ChangesLogText(QString::fromStdString(PathUtf8(ChangesLogFile()))));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);

  // Above everything for a moment so it is noticed, then an ordinary window.
  window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  window->show();
  window->raise();
  // Changing a window flag hides the window, hence the second show. With the window as context,
  // the call is dropped if it is deleted within the 100 ms.
  QTimer::singleShot(100, window, [window] {
    window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    window->show();
  });
  return window;
}

}  // namespace tarnell::panel
