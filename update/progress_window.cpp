/*
 * Shows a small window with a bar and a line of text for a running transfer, both set by
 * update_progress. The two ways of closing differ: the user's close sets canceled_ and ends the
 * event loop, and later update_progress calls throw CancelException, while close() only hides the
 * window and schedules its deletion. As Qt may delete the window while this object lives, the
 * methods test window_ before touching the widgets.
 */
#include "update/progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace tarnell::update {

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 100;
constexpr int kBarLength = 280;
constexpr int kBarSpace = 20;

}  // namespace

// Close events come only from the user: the program hides and deletes the
// window instead, which also keeps Qt's last-window rule out of it.
class Progressbar::Window : public QWidget {
 public:
  Window(QWidget* owner, std::function<void()> on_user_close)
      : QWidget(owner, Qt::Window), on_user_close_(std::move(on_user_close)) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    on_user_close_();
    event->accept();
  }

 private:
  std::function<void()> on_user_close_;
};

Progressbar::Progressbar(QWidget* owner, const std::string& title, std::int64_t maximum)
    : window_(new Window(owner, [this] { OnUserClose(); })), max_size_(maximum) {
  window_->setAttribute(Qt::WA_DeleteOnClose);
  // Ending the event loop is the user's close alone (OnUserClose).
  window_->setAttribute(Qt::WA_QuitOnClose, false);
  window_->setWindowTitle(QString::fromStdString(title));
  window_->setFixedSize(kWidth, kHeight);

  bar_ = new QProgressBar(window_);
  bar_->setFixedWidth(kBarLength);
  // Equal limits of 0 are what makes Qt draw the bar as busy.
  bar_->setRange(0, max_size_ > 0 ? 100 : 0);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  label_ = new QLabel(window_);

  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins((kWidth - kBarLength) / 2, kBarSpace, (kWidth - kBarLength) / 2, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_, 0, Qt::AlignHCenter);
  layout->addSpacing(kBarSpace);
  layout->addWidget(label_, 0, Qt::AlignHCenter);
  layout->addStretch();
  window_->show();
}

// The bar and the label go with the window as its children; if it is already gone, deleting null
// does nothing.
Progressbar::~Progressbar() { delete window_.data(); }

void Progressbar::update_progress(std::int64_t value) {
  // Tested before window_, because a canceled window is soon deleted and the caller must still
  // learn of it.
  if (canceled_) throw CancelException();
  if (!window_) return;
  if (max_size_ <= 0) {
    // No size known: a busy bar and the bytes received.
    label_->setText(QString::fromStdString(short_byte_string(value)));
    return;
  }
  const std::string percent = RoundedHundredths(value * 100, max_size_);
  // Division cuts off where the label rounds: 2 of 3 bytes puts the bar at 66 and the text at
  // 66.67%. The clamp covers more bytes than announced.
  bar_->setValue(static_cast<int>(std::clamp<std::int64_t>(value * 100 / max_size_, 0, 100)));
  label_->setText(QString::fromStdString(short_byte_string(value) + " / " + short_byte_string(max_size_) +
                                         " (" + percent + "%)"));
}

void Progressbar::show_note(const std::string& text) {
  if (window_) label_->setText(QString::fromStdString(text));
}

bool Progressbar::is_open() const { return window_ && window_->isVisible(); }

void Progressbar::close() {
  if (!window_) return;
  window_->hide();
  // Deletion waits for the event loop, so close() may be called from one of the window's own
  // handlers.
  window_->deleteLater();
}

QWidget* Progressbar::window() const { return window_.data(); }

std::string Progressbar::label_text() const { return window_ ? label_->text().toStdString() : std::string(); }

int Progressbar::bar_value() const { return window_ ? bar_->value() : 0; }

void Progressbar::OnUserClose() {
  canceled_ = true;
  QCoreApplication::exit(0);
}

}  // namespace tarnell::update
