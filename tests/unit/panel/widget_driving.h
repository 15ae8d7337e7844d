#pragma once
// Driving controls as a user does.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

// Opens the list and clicks the entry, so the combo box reports a pick.
inline void PickEntry(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  const QRect entry = list->visualRect(combo->model()->index(index, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
  QApplication::processEvents();
}
