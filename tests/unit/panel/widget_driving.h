#pragma once
// Driving controls as a user does.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace tarnell::tests {

// Opens the list, moves to the entry and presses Enter, so the combo box
// reports a pick (also of the entry already shown). A click would race the
// popup's guard against the release of the opening click.
inline void PickEntry(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  list->setCurrentIndex(combo->model()->index(index, 0));
  QTest::keyClick(list, Qt::Key_Return);
  QApplication::processEvents();
}

}  // namespace tarnell::tests
