/*
 * Computes a size hint that covers a fixed set of texts, measuring each one through the widget
 * style.
 */
#include "panel/start_stop_button.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace tarnell::panel {

namespace {
constexpr int kPadding = 5;
}  // namespace

// The list must not be empty: its first text is read before the list is moved into the member.
StartStopButton::StartStopButton(std::vector<QString> texts, QWidget* parent)
    : QPushButton(texts.front(), parent), texts_(std::move(texts)) {}

QSize StartStopButton::PlainHint(const QString& text) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text = text;
  const QSize contents = fontMetrics().size(Qt::TextShowMnemonic, text);
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

QSize StartStopButton::sizeHint() const {
  QSize hint;
  // Width and height grow separately: 80x24 and 60x30 give 80x30, then 80x40 with the padding.
  for (const QString& text : texts_) hint = hint.expandedTo(PlainHint(text));
  return {hint.width(), hint.height() + 2 * kPadding};
}

QSize StartStopButton::minimumSizeHint() const { return sizeHint(); }

}  // namespace tarnell::panel
