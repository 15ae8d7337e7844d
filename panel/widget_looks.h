#pragma once
// How the panel's controls look: the check-box looks, widths in characters,
// the digits-only entries and the text views' size.
#include <QPlainTextEdit>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tarnell::panel {

enum class CheckLook { kColourRule, kBold, kLarge };

void ApplyCheckLook(QCheckBox* box, CheckLook look);
// Accepts an edit only when the resulting text is empty or all decimal digits.
void MakeDigitsOnly(QLineEdit* entry);
// Widths in average characters of the widget's font: an entry exactly, a
// button at least, and never narrower than its present text needs (a squeezed
// row takes the room from elsewhere), a combo box by its contents.
void SetEntryWidth(QLineEdit* entry, int chars);
void SetButtonWidth(QPushButton* button, int chars);
void SetComboWidth(QComboBox* combo, int chars);

// A read-only, word-wrapping view whose natural size is given in characters and lines.
class TextView final : public QPlainTextEdit {
 public:
  TextView(int chars, int lines, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 private:
  int chars_;
  int lines_;
};

}  // namespace tarnell::panel
