/*
 * Sets fonts, colours, input limits and sizes on the panel's controls, and gives a read-only text
 * view a size hint in characters and lines. Widths come from the font a control has at the time of
 * the call, so a font change belongs before the width call; TextView instead measures its font
 * whenever it is asked.
 */
#include "panel/widget_looks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace tarnell::panel {

namespace {

// Most specific first in meaning; the style sheet's specificity picks
// disabled-and-ticked over the two single states.
constexpr const char* kColourRule =
    "QCheckBox:checked { color: #196FBF; }"
    "QCheckBox:disabled { color: #A0A0A0; }"
    "QCheckBox:disabled:checked { color: #8CB7DF; }";

// Border and inner margin of a one-line control, beside its text.
constexpr int kControlFrame = 12;

int CharsWidth(const QWidget* widget, int chars) { return widget->fontMetrics().averageCharWidth() * chars; }

QFont PanelFont(int points) {
  QFont font("微软雅黑", points);
  font.setBold(true);
  return font;
}

}  // namespace

void ApplyCheckLook(QCheckBox* box, CheckLook look) {
  switch (look) {
    case CheckLook::kColourRule:
      box->setStyleSheet(kColourRule);
      break;
    case CheckLook::kBold:
      box->setFont(PanelFont(9));
      break;
    case CheckLook::kLarge:
      box->setFont(PanelFont(12));
      break;
  }
}

void MakeDigitsOnly(QLineEdit* entry) {
  // The entry is the validator's parent and deletes it. The star lets the field be emptied while
  // typing.
  entry->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), entry));
}

void SetEntryWidth(QLineEdit* entry, int chars) {
  entry->setFixedWidth(CharsWidth(entry, chars) + kControlFrame);
}

void SetButtonWidth(QPushButton* button, int chars) {
  // The margins count on both sides. With characters averaging 8 pixels, chars = 4, a text 50 wide
  // and a frame of 16, the minimum is max(32, 50) + 16 = 66.
  const QStyle* style = button->style();
  const int frame = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                         style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
  const int text = button->fontMetrics().horizontalAdvance(button->text());
  button->setMinimumWidth(std::max(CharsWidth(button, chars), text) + frame);
}

void SetComboWidth(QComboBox* combo, int chars) {
  combo->setMinimumContentsLength(chars);
  // This policy makes the length set above decide the width, so long items do not stretch the box.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

TextView::TextView(int chars, int lines, QWidget* parent)
    : QPlainTextEdit(parent), chars_(chars), lines_(lines) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setLineWidth(2);
}

QSize TextView::sizeHint() const {
  const QFontMetrics metrics(font());
  const int frame = 2 * frameWidth();
  const int margin = 2 * static_cast<int>(document()->documentMargin());
  // Room for the vertical scroll bar is included even when none shows, so its appearance does not
  // eat into the promised characters.
  return {metrics.averageCharWidth() * chars_ + frame + margin + verticalScrollBar()->sizeHint().width(),
          metrics.lineSpacing() * lines_ + frame + margin};
}

}  // namespace tarnell::panel
