/*
 * Turns log records into lines of a text view in two steps: Write queues the work on the post, and
 * AppendToView makes the widget calls when that work runs.
 */
#include "panel/scrolled_text_handler.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "panel/ui_post.h"

namespace tarnell::panel {
using namespace tarnell::common;

ScrolledTextHandler::ScrolledTextHandler(QPlainTextEdit* view, std::shared_ptr<UiPost> post, LogFilter filter,
                                         bool replace)
    : LogOutput(LogLevel::Info, MessageLayout, std::move(filter)),
      view_(view),
      post_(std::move(post)),
      replace_(replace) {
  view_->setReadOnly(true);
}

void ScrolledTextHandler::Write(const std::string& text, const LogRecord&) {
  // The view is only reached through the post, which is detached before the view goes.
  QPlainTextEdit* view = view_;
  // Copied to a local so that the queued call holds no pointer to this handler.
  const bool replace = replace_;
  post_->Post([view, text, replace] { AppendToView(view, text, replace); });
}

void AppendToView(QPlainTextEdit* view, const std::string& text, bool replace) {
  if (replace) view->clear();
  view->appendPlainText(QString::fromStdString(text));
  // Read after the append, since the new line can raise the maximum.
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

}  // namespace tarnell::panel
