#pragma once
// Binding controls to panel variables: the control shows the variable's value,
// follows its later changes and writes the user's edits back.
#include <QString>
#include <functional>

#include "panel/panel_variables.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tarnell::panel {

// Ticks follow the yes/no variable both ways; a change made in code runs no action.
void BindCheck(QCheckBox* box, PanelVariable& var);
// The entry shows the value's text; edits store the text.
void BindEntry(QLineEdit* entry, PanelVariable& var);
// The combo box shows the text variable (also a text missing from its list);
// a pick stores the picked text.
void BindComboText(QComboBox* combo, PanelVariable& var);
// The label shows `text_of(value)` now and after every change.
void BindLabel(QLabel* label, PanelVariable& var,
               std::function<QString(const nlohmann::ordered_json&)> text_of);

// The text of a value as the panel shows it: texts as they are, null empty.
QString DisplayText(const nlohmann::ordered_json& value);
// Shows `text` in a read-only combo box, selecting it when it is an entry.
void ShowComboText(QComboBox* combo, const QString& text);

}  // namespace tarnell::panel
