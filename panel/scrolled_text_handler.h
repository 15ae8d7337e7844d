#pragma once
// A log output bound to one of the panel's text views. The view is changed only
// on the UI thread: each record is handed over with a queued call, so a logging
// thread never waits for the UI thread.
#include <memory>

#include "common/log_output.h"

class QPlainTextEdit;

namespace tarnell::panel {

class UiPost;

class ScrolledTextHandler final : public common::LogOutput {
 public:
  // `replace`: the view is emptied before each record (the summary view).
  ScrolledTextHandler(QPlainTextEdit* view, std::shared_ptr<UiPost> post, common::LogFilter filter = {},
                      bool replace = false);

 protected:
  void Write(const std::string& text, const common::LogRecord& record) override;

 private:
  QPlainTextEdit* view_;
  std::shared_ptr<UiPost> post_;
  bool replace_;
};

// Appends a line and scrolls to the end; `replace` empties the view first.
void AppendToView(QPlainTextEdit* view, const std::string& text, bool replace);

}  // namespace tarnell::panel
