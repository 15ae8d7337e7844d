#pragma once
// The download progress window, created and driven by the controller on the UI
// thread.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "update/byte_string.h"

class QLabel;
class QProgressBar;

namespace tarnell::update {

class CancelException : public std::runtime_error {
 public:
  CancelException() : std::runtime_error("用户取消操作") {}
};

class Progressbar {
 public:
  // A 300 x 100 top-level window owned by `owner` (may be null), shown at once.
  // A `maximum` of 0 (no size known) shows the bytes received without a
  // percentage.
  Progressbar(QWidget* owner, const std::string& title = "进度", std::int64_t maximum = 1);
  ~Progressbar();
  Progressbar(const Progressbar&) = delete;
  Progressbar& operator=(const Progressbar&) = delete;

  // Throws CancelException once the user has closed the window.
  void update_progress(std::int64_t value);
  // Shows `text` in place of the byte counts until the next update_progress.
  void show_note(const std::string& text);
  // False once closed, by the user or by close(), or destroyed with its owner.
  bool is_open() const;
  // Closes the window for the program (download finished or failed); unlike
  // the user's close this does not end the event loop.
  void close();

  bool canceled() const { return canceled_; }
  // Absent (null) once the window is gone.
  QWidget* window() const;
  std::string label_text() const;
  int bar_value() const;

 private:
  class Window;
  void OnUserClose();

  QPointer<Window> window_;
  QProgressBar* bar_ = nullptr;
  QLabel* label_ = nullptr;
  std::int64_t max_size_;
  bool canceled_ = false;
};

}  // namespace tarnell::update
