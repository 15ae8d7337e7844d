#include "panel/bindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tarnell::panel {

QString DisplayText(const nlohmann::ordered_json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_null()) return {};
  return QString::fromStdString(value.dump());
}

void ShowComboText(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text);
  combo->setCurrentIndex(index);
  // A read-only combo box cannot select a text outside its list; the
  // placeholder still shows it, as stored.
  combo->setPlaceholderText(index < 0 ? text : QString());
}

void BindCheck(QCheckBox* box, PanelVariable& var) {
  box->setChecked(var.Get().is_boolean() && var.Get().get<bool>());
  QObject::connect(box, &QCheckBox::toggled, box, [&var](bool checked) { var.Set(checked); });
  var.Watch([box](const nlohmann::ordered_json& value) {
    box->setChecked(value.is_boolean() && value.get<bool>());
  });
}

void BindEntry(QLineEdit* entry, PanelVariable& var) {
  entry->setText(DisplayText(var.Get()));
  QObject::connect(entry, &QLineEdit::textEdited, entry,
                   [&var](const QString& text) { var.Set(text.toStdString()); });
  var.Watch([entry](const nlohmann::ordered_json& value) {
    if (entry->text() != DisplayText(value)) entry->setText(DisplayText(value));
  });
}

void BindComboText(QComboBox* combo, PanelVariable& var) {
  ShowComboText(combo, DisplayText(var.Get()));
  // activated, not textActivated: this must run before the pick's own action,
  // which Qt connects to activated as well and emits first.
  QObject::connect(combo, &QComboBox::activated, combo,
                   [&var, combo](int index) { var.Set(combo->itemText(index).toStdString()); });
  var.Watch([combo](const nlohmann::ordered_json& value) { ShowComboText(combo, DisplayText(value)); });
}

void BindLabel(QLabel* label, PanelVariable& var,
               std::function<QString(const nlohmann::ordered_json&)> text_of) {
  label->setText(text_of(var.Get()));
  var.Watch([label, text_of](const nlohmann::ordered_json& value) { label->setText(text_of(value)); });
}

}  // namespace tarnell::panel
